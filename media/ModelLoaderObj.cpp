/*
 * Reads a Wavefront OBJ file and its material libraries into a ModelBuffer. Loading has two
 * phases: every line is parsed into shared lists of positions, texture coordinates and normals,
 * and into groups of corner indices; then each group becomes one mesh. Indices and material names
 * are resolved in the second phase, so a face may stand before the vertices or the library it
 * refers to. Parsing errors raise, and loadModelFile turns them into a null result.
 */
#include "media/ModelLoaderObj.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "core/Exception.h"
#include "core/FileName.h"
#include "core/Log.h"
#include "core/StandardConversion.h"
#include "core/Text.h"
#include "media/MediaHooks.h"
#include "media/resource/ShaderResource.h"
#include "platform/os/PosixFile.h"
#include "platform/os/Utf8.h"

namespace Media {

namespace {

constexpr const char* kLoadPlace = "Media::ModelLoaderObj::loadFromFile";
constexpr std::size_t kSamplerWrap = 2;

// The cast makes bytes from 0x80 up count as word bytes; with a signed char they would be negative
// and split non-ASCII names.
bool isWordByte(char c)
{
    return static_cast<unsigned char>(c) > 0x20;
}

// The whole file; false when it cannot be opened or read.
bool readFile(const std::wstring& path, std::string& bytes)
{
    Platform::Os::PosixFile file;
    if (!file.open(Platform::Os::toFileSystemPath(path), Platform::Os::PosixFile::Mode::Read)) {
        return false;
    }
    std::uint64_t size = 0;
    if (!file.size(size)) {
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    if (!file.read(bytes.data(), bytes.size(), done)) {
        return false;
    }
    // Cut to what was really read, so a short read leaves no zero bytes to be parsed as text.
    bytes.resize(done);
    return true;
}

// Calls body for each line, as a text-mode read gives them: without the line
// end, and a carriage return before it dropped.
template <class Body>
void forEachLine(std::string_view text, Body&& body)
{
    while (!text.empty()) {
        // Without a line end left, npos makes substr take the remaining text, so a last line
        // lacking one is still delivered.
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        body(line);
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
}

// The key after leading blanks and tabs; rest starts after it and one space.
std::string_view splitKey(std::string_view line, std::string_view& rest)
{
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
        ++i;
    }
    const std::size_t start = i;
    while (i < line.size() && isWordByte(line[i])) {
        ++i;
    }
    const std::string_view key = line.substr(start, i - start);
    // Further blanks stay in rest: readWords skips spaces itself, but a tab there makes it find no
    // words.
    if (i < line.size() && line[i] == ' ') {
        ++i;
    }
    rest = line.substr(i);
    return key;
}

// The parameters of a line: words between spaces, up to the first empty one,
// so that a tab ends them. At most `limit` are taken.
std::size_t readWords(std::string_view rest, std::string_view* words, std::size_t limit)
{
    std::size_t count = 0;
    std::size_t i = 0;
    while (count < limit) {
        while (i < rest.size() && rest[i] == ' ') {
            ++i;
        }
        const std::size_t start = i;
        while (i < rest.size() && isWordByte(rest[i])) {
            ++i;
        }
        if (i == start) {
            break;
        }
        // The words are views into the line and live only as long as the file's bytes.
        words[count++] = rest.substr(start, i - start);
    }
    return count;
}

// std::stoi on a field, less one; fields hold no white space.
std::int32_t readIndex(std::string_view field)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
        negative = field[i] == '-';
        ++i;
    }
    const std::size_t first = i;
    std::int64_t value = 0;
    bool overflow = false;
    while (i < field.size() && field[i] >= '0' && field[i] <= '9') {
        // Adding stops once the value passes 2^31, so a long run of digits cannot overflow the
        // 64-bit value. The limit itself is let through because -2147483648 is valid; the range
        // check below refuses it without the sign.
        if (!overflow) {
            value = value * 10 + (field[i] - '0');
            overflow = value > 0x80000000LL;
        }
        ++i;
    }
    // At least one digit is required; anything after the digits is ignored, so "12x" gives 11.
    if (i == first) {
        throw std::invalid_argument("invalid stoi argument");
    }
    if (negative) {
        value = -value;
    }
    if (overflow || value < INT32_MIN || value > INT32_MAX) {
        throw std::out_of_range("stoi argument out of range");
    }
    // The file counts from 1; the wrap at the lowest value is what a 32-bit
    // subtraction gives, and the range checks refuse it.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) - 1u);
}

// Position, texture and normal fields of one corner, split at "/".
ModelLoaderObj::FaceIndex readCorner(std::string_view word)
{
    // "3/5/7" becomes 2, 4, 6 and "3//7" becomes 2, -1, 6. The texture may be left out, but
    // position and normal may not: for "3" or "3/5" the empty normal field raises.
    std::string_view fields[3];
    std::size_t count = 0;
    std::size_t start = 0;
    while (count < 3) {
        const std::size_t slash = word.find('/', start);
        fields[count++] = word.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    ModelLoaderObj::FaceIndex corner{};
    corner.position = readIndex(fields[0]);
    corner.texture = fields[1].empty() ? -1 : readIndex(fields[1]);
    corner.normal = readIndex(fields[2]);
    return corner;
}

// A whole word that reads as a number, in any locale.
bool isNumberWord(std::string_view word)
{
    // from_chars accepts a minus but no leading plus, so one plus is removed first.
    if (!word.empty() && word.front() == '+') {
        word.remove_prefix(1);
    }
    double value = 0.0;
    const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    // The number must fill the word: parsing "2.png" stops at the "p", so it stays a file name.
    return !word.empty() && result.ec == std::errc() && result.ptr == word.data() + word.size();
}

bool textureReadable(const std::wstring& path)
{
    const auto& hooks = mediaHooks();
    const std::wstring extension = System::FileName::getExtension(path);
    // With the hook unset no texture counts as readable, and models are drawn in their plain
    // colours.
    if (!hooks.hasVideoExtension || !hooks.hasVideoExtension(extension)) {
        return false;
    }
    // The overload with an error code answers false on a failed lookup instead of raising.
    std::error_code error;
    return std::filesystem::is_regular_file(Platform::Os::toFileSystemPath(path), error);
}

std::shared_ptr<Platform::Gpu::SamplerState> wrapSampler()
{
    // Without shader resources the mesh simply gets no sampler.
    auto* resources = Resource::ShaderResources::find();
    return resources ? resources->samplerStates.state(kSamplerWrap) : nullptr;
}

}  // namespace

// The model and its libraries are both read through readSource, which starts out as the plain file
// read.
ModelLoaderObj::ModelLoaderObj() : readSource(readFile) {}

std::shared_ptr<ModelBuffer> ModelLoaderObj::loadFromFile(const std::wstring& path, bool convertCoordinates)
{
    std::wstring expanded = path;
    System::FileName::expand(expanded);
    std::string bytes;
    if (!readSource(expanded, bytes)) {
        throw System::makeException(kLoadPlace, "obj file read failed");
    }
    // The folder keeps its trailing separator so that names can be appended directly: "/a/b/c.obj"
    // gives "/a/b/".
    const std::size_t separator = expanded.find_last_of(L"/\\");
    folder_ = separator == std::wstring::npos ? std::wstring() : expanded.substr(0, separator + 1);
    // All state of an earlier load is dropped. currentMaterial_ points into materials_ and must be
    // reset along with it.
    positions_.clear();
    textures_.clear();
    normals_.clear();
    groups_.clear();
    materials_.clear();
    libraries_.clear();
    currentGroup_ = -1;
    currentMaterial_ = nullptr;
    convert_ = convertCoordinates;

    forEachLine(bytes, [this](std::string_view line) { parseLine(line); });

    // Vertices alone make no model; a group arises from a "g", "usemtl" or "f" line.
    if (groups_.empty()) {
        throw System::makeException(kLoadPlace, "no model object");
    }
    auto model = std::make_shared<ModelBuffer>();
    model->meshes.reserve(groups_.size());
    for (const Group& group : groups_) {
        buildMesh(*model, group);
    }
    return model;
}

// Handles one line of the model file. Unknown keys and lines with too few parameters are skipped
// without an error, which also covers comments.
void ModelLoaderObj::parseLine(std::string_view line)
{
    if (line.empty()) {
        return;
    }
    std::string_view rest;
    const std::string_view key = splitKey(line, rest);
    std::string_view words[3];
    if (key == "v" || key == "vn") {
        if (readWords(rest, words, 3) < 3) {
            return;
        }
        // Y is negated for positions and normals alike, so "v 1 2 3" is stored as (1, -2, 3) and
        // the normals still fit the mirrored surface.
        const Float3 value{System::stof(words[0]), -System::stof(words[1]), System::stof(words[2])};
        (key == "v" ? positions_ : normals_).push_back(value);
    } else if (key == "vt") {
        if (readWords(rest, words, 2) < 2) {
            return;
        }
        textures_.push_back({System::stof(words[0]), System::stof(words[1])});
    } else if (key == "f") {
        parseFace(rest);
    } else if (key == "g") {
        if (readWords(rest, words, 1) < 1) {
            return;
        }
        // A group that has no corners yet is reused, so "g" followed by "usemtl" makes one mesh,
        // not two. The group's name is not kept.
        if (currentGroup_ < 0 || !groups_[static_cast<std::size_t>(currentGroup_)].corners.empty()) {
            newGroup();
        }
    } else if (key == "usemtl") {
        if (readWords(rest, words, 1) < 1) {
            return;
        }
        // One group carries one material, so a change after the first face needs a new group. The
        // name is looked up only in buildMesh.
        if (currentGroup_ < 0 || !groups_[static_cast<std::size_t>(currentGroup_)].corners.empty()) {
            newGroup();
        }
        groups_[static_cast<std::size_t>(currentGroup_)].material = std::string(words[0]);
    } else if (key == "mtllib") {
        parseMaterial(rest);
    }
}

void ModelLoaderObj::parseFace(std::string_view rest)
{
    // Faces may come before any "g" line. The group must be made before the reference below is
    // taken, as adding one could move the others.
    if (currentGroup_ < 0) {
        newGroup();
    }
    std::vector<FaceIndex>& corners = groups_[static_cast<std::size_t>(currentGroup_)].corners;
    FaceIndex first{};
    FaceIndex previous{};
    std::size_t count = 0;
    std::size_t i = 0;
    // Checked before anything is added, so that a face of two corners adds none.
    std::string_view words[3];
    // These words only prove that three corners exist; the loop scans rest again from its start
    // because a face may have more.
    if (readWords(rest, words, 3) < 3) {
        return;
    }
    for (;;) {
        while (i < rest.size() && rest[i] == ' ') {
            ++i;
        }
        const std::size_t start = i;
        while (i < rest.size() && isWordByte(rest[i])) {
            ++i;
        }
        if (i == start) {
            break;
        }
        const FaceIndex corner = readCorner(rest.substr(start, i - start));
        // The first two corners are only remembered; each later one completes a triangle. Corners
        // 1 2 3 4 give 1 2 3 and 1 3 4, six entries in all.
        if (count == 0) {
            first = corner;
        } else if (count >= 2) {
            // The fan (1, k, k + 1).
            corners.push_back(first);
            corners.push_back(previous);
            corners.push_back(corner);
        }
        previous = corner;
        ++count;
    }
}

// The current group is remembered by index, which stays valid as groups_ grows; the returned
// reference holds only until the next group is added.
ModelLoaderObj::Group& ModelLoaderObj::newGroup()
{
    groups_.emplace_back();
    currentGroup_ = static_cast<std::ptrdiff_t>(groups_.size()) - 1;
    return groups_.back();
}

std::wstring ModelLoaderObj::resolveName(std::string_view name) const
{
    // Names come from files written anywhere: UTF-8 when they are, else the
    // Japanese code page; "\" separates folders as on the system that wrote them.
    std::wstring wide = Platform::Os::isValidUtf8(name) ? System::utf8ToWide(std::string(name))
                                                        : System::cp932ToWide(name);
    // Done after decoding, because in the Japanese code page the byte of "\" can also be the
    // second half of a character. With folder "/m/", "tex\wood.png" becomes "/m/tex/wood.png".
    std::replace(wide.begin(), wide.end(), L'\\', L'/');
    std::wstring path = folder_ + wide;
    System::FileName::expand(path);
    return path;
}

// The whole rest of the line is one name, so it may contain spaces. A library that cannot be read
// fails the entire load.
void ModelLoaderObj::parseMaterial(std::string_view name)
{
    const std::wstring path = resolveName(name);
    // A library named again holds nothing new; reading it at every line would
    // make a file that names one often cost the square of its length.
    if (!libraries_.insert(path).second) {
        return;
    }
    std::string bytes;
    if (!readSource(path, bytes)) {
        throw System::makeException("Media::ModelLoaderObj::parseMaterial", "mtllib file read failed");
    }
    forEachLine(bytes, [this](std::string_view line) { parseMaterialLine(line); });
}

// Handles one line of a library. Keys other than "newmtl" change the material named last, so their
// order in the file matters.
void ModelLoaderObj::parseMaterialLine(std::string_view line)
{
    if (line.empty()) {
        return;
    }
    std::string_view rest;
    const std::string_view key = splitKey(line, rest);
    if (key == "newmtl") {
        parseMaterialNew(rest);
    } else if (key == "Kd") {
        parseMaterialK(rest);
    } else if (key == "d") {
        const float value = System::stof(rest);
        getCurrentMaterial().opacity = value;
    } else if (key == "Tr") {
        // "Tr" is the opposite of "d": a value of 0.25 gives an opacity of 0.75. When both occur,
        // the later line wins.
        const float value = System::stof(rest);
        getCurrentMaterial().opacity = 1.0f - value;
    } else if (key == "map_Kd") {
        parseMaterialMap(rest);
    }
}

// Makes the named material current. currentMaterial_ is the address of a map entry, so the
// container must keep entries in place while others are added.
void ModelLoaderObj::parseMaterialNew(std::string_view rest)
{
    std::string_view name;
    if (readWords(rest, &name, 1) < 1) {
        throw System::makeException("Media::ModelLoaderObj::parseMaterialNew", "invalid newmtl params");
    }
    // An existing material keeps its values; later keys overwrite them one by one.
    currentMaterial_ = &materials_[std::string(name)];
}

void ModelLoaderObj::parseMaterialK(std::string_view rest)
{
    std::string_view words[3];
    // Unlike short vertex lines in the model file, an incomplete colour raises.
    if (readWords(rest, words, 3) < 3) {
        throw System::makeException("Media::ModelLoaderObj::parseMaterialK", "invalid Kd params");
    }
    Material& material = getCurrentMaterial();
    material.red = System::stof(words[0]);
    material.green = System::stof(words[1]);
    material.blue = System::stof(words[2]);
}

// Skips leading options and takes all that remains as the file name, spaces included: "-s 1 1 1
// old wood.png" gives "old wood.png". An empty name leaves the material untextured.
void ModelLoaderObj::parseMaterialMap(std::string_view rest)
{
    Material& material = getCurrentMaterial();
    while (!rest.empty() && rest.front() == '-') {
        rest = parseMaterialMapOption(rest.substr(1));
    }
    material.texture = std::string(rest);
}

// Takes the text after the "-" and returns what follows the option and its numbers, with no
// leading spaces, so that the caller can test for another "-". Options other than o, s and t
// raise.
std::string_view ModelLoaderObj::parseMaterialMapOption(std::string_view rest)
{
    std::size_t i = 0;
    while (i < rest.size() && rest[i] == ' ') {
        ++i;
    }
    std::size_t start = i;
    while (i < rest.size() && isWordByte(rest[i])) {
        ++i;
    }
    const std::string_view option = rest.substr(start, i - start);
    if (option != "o" && option != "s" && option != "t") {
        throw System::makeException("Media::ModelLoaderObj::parseMaterialMapOption", "invalid map option");
    }
    // Up to three numbers (offset, scale or turbulence) follow; they are not used.
    for (int n = 0; n < 3; ++n) {
        while (i < rest.size() && rest[i] == ' ') {
            ++i;
        }
        start = i;
        while (i < rest.size() && isWordByte(rest[i])) {
            ++i;
        }
        // The first word that is no number is given back by rewinding to its start, as it is the
        // file name or the next option. Negative numbers pass the test, so in "-o -1 0 a.png" the
        // "-1" is not taken for an option. The end of the line gives an empty word and stops here
        // too.
        if (!isNumberWord(rest.substr(start, i - start))) {
            i = start;
            break;
        }
    }
    while (i < rest.size() && rest[i] == ' ') {
        ++i;
    }
    return rest.substr(i);
}

ModelLoaderObj::Material& ModelLoaderObj::getCurrentMaterial()
{
    // A property that comes before the first "newmtl" has no material to go to.
    if (currentMaterial_ == nullptr) {
        throw System::makeException("Media::ModelLoaderObj::getCurrentMaterial", "invalid material");
    }
    return *currentMaterial_;
}

// Turns one group into a mesh: the material's values are copied in, then each corner's three
// indices are replaced by the data they point to. Shared corners are written out again each time,
// as the mesh has no index list.
void ModelLoaderObj::buildMesh(ModelBuffer& model, const Group& group) const
{
    ModelBuffer::Mesh& mesh = model.meshes.emplace_back();
    mesh.sampler = wrapSampler();
    // A group without a material keeps the mesh defaults, grey and opaque.
    if (!group.material.empty()) {
        const auto found = materials_.find(group.material);
        if (found == materials_.end()) {
            throw System::makeException(kLoadPlace, "invalid material", group.material);
        }
        const Material& material = found->second;
        mesh.red = material.red;
        mesh.green = material.green;
        mesh.blue = material.blue;
        mesh.opacity = material.opacity;
        if (!material.texture.empty()) {
            const std::wstring texture = resolveName(material.texture);
            // A missing texture only logs a warning and leaves the mesh its colour, whereas an
            // unknown material name above fails the load.
            if (textureReadable(texture)) {
                mesh.texturePath = texture;
            } else {
                System::Log::warnW(kLoadPlace, L"map file not available : %s", texture.c_str());
            }
        }
    }
    // Signed counts keep the comparisons with the 32-bit indices signed; against an unsigned size
    // a negative index would turn into a huge one.
    const auto positionCount = static_cast<std::int64_t>(positions_.size());
    const auto textureCount = static_cast<std::int64_t>(textures_.size());
    const auto normalCount = static_cast<std::int64_t>(normals_.size());
    mesh.vertices.resize(group.corners.size());
    ModelVertex* out = mesh.vertices.data();
    const std::size_t count = group.corners.size();
    for (std::size_t k = 0; k < count; ++k) {
        // Conversion mirrors Z, which turns the winding of each triangle round; reading the
        // corners backwards restores it. With six corners, k = 0 takes corner 5, so the triangles
        // come out in reverse order as well.
        const FaceIndex& corner = group.corners[convert_ ? count - 1 - k : k];
        if (corner.position < 0 || corner.position >= positionCount) {
            throw System::makeFormattedException(kLoadPlace, "invalid vertex index", L"%d", corner.position);
        }
        // There is no lower bound here because a negative index means no texture coordinate, and
        // (0, 0) is used below.
        if (corner.texture >= textureCount) {
            throw System::makeFormattedException(kLoadPlace, "invalid texture index", L"%d", corner.texture);
        }
        if (corner.normal < 0 || corner.normal >= normalCount) {
            throw System::makeFormattedException(kLoadPlace, "invalid normal index", L"%d", corner.normal);
        }
        const Float3& p = positions_[static_cast<std::size_t>(corner.position)];
        const Float3& n = normals_[static_cast<std::size_t>(corner.normal)];
        const Float2 t = corner.texture < 0 ? Float2{0.0f, 0.0f} : textures_[static_cast<std::size_t>(corner.texture)];
        ModelVertex& v = out[k];
        // The values follow the field order of ModelVertex: position, texture, normal. Z is
        // negated in position and normal together, and the texture's V is flipped, so 0.25 becomes
        // 0.75.
        if (convert_) {
            v = {p.x, p.y, -p.z, t.u, 1.0f - t.v, n.x, n.y, -n.z};
        } else {
            v = {p.x, p.y, p.z, t.u, t.v, n.x, n.y, n.z};
        }
    }
}

std::shared_ptr<ModelBuffer> loadModelFile(const std::wstring& path, bool convertCoordinates)
{
    if (System::FileName::getExtension(path) != L"obj") {
        return nullptr;
    }
    // Each call has a loader of its own, so loads share no parsing state. The handler also takes
    // the standard exceptions readIndex raises for malformed face indices.
    try {
        ModelLoaderObj loader;
        return loader.loadFromFile(path, convertCoordinates);
    } catch (const std::exception&) {
        // Errors of the loader's own were logged where they arose.
        return nullptr;
    }
}

}  // namespace Media
