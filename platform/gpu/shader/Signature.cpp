/*
 * Reads the inputs of a shader's entry point from preprocessed HLSL by scanning tokens, without a
 * full grammar. parseInputSignature tokenizes the text, collects the structs, finds the entry
 * point and splits its parameter list. Parameters with a semantic become one input each, and those
 * of a struct type are expanded through the collected structs. Registers are numbered in the order
 * in which the inputs are found, so that order is part of the result.
 */
#include "platform/gpu/shader/Signature.h"

#include <cctype>
#include <map>
#include <set>

namespace Platform::Gpu::Shader {

namespace {

// One struct member. An empty semantic means none was written.
struct Member {
    std::string type;
    std::string semantic;
};

// Words, including numbers such as 1.0, become one token and any other character is a token of its
// own; spaces and comments vanish. "float2 uv : TEXCOORD0" gives float2, uv, ":" and TEXCOORD0.
std::vector<std::string> tokenize(const std::string& text)
{
    std::vector<std::string> tokens;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            while (i < n && text[i] != '\n') {
                ++i;
            }
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            const auto end = text.find("*/", i + 2);
            // A block comment that is never closed swallows the rest of the text.
            i = end == std::string::npos ? n : end + 2;
        } else if (c == '#') {
            // #line and #pragma lines left by the preprocessor
            while (i < n && text[i] != '\n') {
                ++i;
            }
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            const std::size_t start = i;
            while (i < n && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_' || text[i] == '.')) {
                ++i;
            }
            tokens.push_back(text.substr(start, i - start));
        } else {
            tokens.emplace_back(1, c);
            ++i;
        }
    }
    return tokens;
}

// Words that may stand before a type and are skipped to reach it. "out" and "inout" are absent
// because parseInputSignature has to tell them apart.
const std::set<std::string>& modifiers()
{
    static const std::set<std::string> words = {"in", "uniform", "const", "linear", "centroid", "nointerpolation",
                                                "noperspective", "sample", "precise", "point", "line", "triangle",
                                                "lineadj", "triangleadj", "static"};
    return words;
}

// Splits a scalar or vector type into base and width. "float3" leaves "3" after the base, so the
// mask is (1 << 3) - 1 = 7; plain "float" gives 1. "float4x4" leaves "4x4" and fits no base, so
// the result is false and the outputs stay unset.
bool typeInfo(const std::string& type, ComponentType& component, std::uint32_t& mask)
{
    static const std::pair<const char*, ComponentType> bases[] = {
        {"min16float", ComponentType::Float32}, {"min10float", ComponentType::Float32},
        {"min16uint", ComponentType::Uint32},   {"min16int", ComponentType::Sint32},
        {"float", ComponentType::Float32},      {"half", ComponentType::Float32},
        {"double", ComponentType::Float32},     {"uint", ComponentType::Uint32},
        {"dword", ComponentType::Uint32},       {"bool", ComponentType::Uint32},
        {"int", ComponentType::Sint32},
    };
    for (const auto& [name, kind] : bases) {
        const std::string base = name;
        if (type.compare(0, base.size(), base) != 0) {
            continue;
        }
        const std::string rest = type.substr(base.size());
        std::uint32_t count = 1;
        if (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '4') {
            count = static_cast<std::uint32_t>(rest[0] - '0');
        } else if (!rest.empty()) {
            continue;
        }
        component = kind;
        mask = (1u << count) - 1u;
        return true;
    }
    return false;
}

// Cuts off the trailing digits: "TEXCOORD12" becomes TEXCOORD with index 12, and "POSITION" gets
// index 0.
void splitSemantic(const std::string& semantic, SignatureParameter& p)
{
    std::size_t end = semantic.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(semantic[end - 1]))) {
        --end;
    }
    p.semanticName = semantic.substr(0, end);
    p.semanticIndex = end < semantic.size() ? static_cast<std::uint32_t>(std::stoul(semantic.substr(end))) : 0;
}

// struct Name { type member : SEMANTIC; ... };
std::map<std::string, std::vector<Member>> collectStructs(const std::vector<std::string>& t)
{
    std::map<std::string, std::vector<Member>> structs;
    for (std::size_t i = 0; i + 2 < t.size(); ++i) {
        if (t[i] != "struct" || t[i + 2] != "{") {
            continue;
        }
        std::vector<Member> members;
        std::size_t j = i + 3;
        std::vector<std::string> decl;
        while (j < t.size() && t[j] != "}") {
            // A semicolon completes the declaration gathered so far; the first word that is not a
            // modifier is its type.
            if (t[j] == ";") {
                Member m;
                std::size_t k = 0;
                while (k < decl.size() && modifiers().count(decl[k])) {
                    ++k;
                }
                if (k < decl.size()) {
                    m.type = decl[k];
                }
                // The word after a colon is the semantic, wherever the colon stands, so an array
                // size after the name does not disturb it.
                for (std::size_t c = k; c + 1 < decl.size(); ++c) {
                    if (decl[c] == ":") {
                        m.semantic = decl[c + 1];
                    }
                }
                members.push_back(m);
                decl.clear();
            } else {
                decl.push_back(t[j]);
            }
            ++j;
        }
        structs[t[i + 1]] = members;
        // Continues behind the struct just read, so its members are not scanned again.
        i = j;
    }
    return structs;
}

}  // namespace

bool parseInputSignature(const std::string& preprocessed, const std::string& entry,
                         std::vector<SignatureParameter>& out, std::string& error)
{
    out.clear();
    const auto t = tokenize(preprocessed);
    const auto structs = collectStructs(t);
    int depth = 0;
    std::size_t open = 0;
    // Only a match outside all braces counts, which skips calls to the entry point from within
    // function bodies. Starting at 1 leaves room for the return type and makes 0 in `open` mean
    // not found.
    for (std::size_t i = 1; i + 1 < t.size(); ++i) {
        if (t[i] == "{") {
            ++depth;
        } else if (t[i] == "}") {
            --depth;
        } else if (depth == 0 && t[i] == entry && t[i + 1] == "(") {
            open = i + 1;
            break;
        }
    }
    if (open == 0) {
        error = "entry point '" + entry + "' not found";
        return false;
    }
    // Begins with one empty list, so "()" yields a single empty declaration, which is skipped
    // later.
    std::vector<std::vector<std::string>> params(1);
    int parens = 0;
    std::size_t i = open + 1;
    for (; i < t.size(); ++i) {
        // One counter serves all three bracket kinds, so a comma inside them does not split a
        // parameter. A closing parenthesis ends the list only when nothing is open.
        if (t[i] == "(" || t[i] == "<" || t[i] == "[") {
            ++parens;
        } else if (t[i] == ">" || t[i] == "]" || (t[i] == ")" && parens > 0)) {
            --parens;
        } else if (t[i] == ")") {
            break;
        } else if (t[i] == "," && parens == 0) {
            params.emplace_back();
            continue;
        }
        params.back().push_back(t[i]);
    }
    std::uint32_t reg = 0;
    // Each input takes the next register, so registerIndex equals its position in `out`. A struct
    // with two semantics followed by a parameter gives 0, 1 and 2.
    auto add = [&](const std::string& type, const std::string& semantic) {
        SignatureParameter p;
        splitSemantic(semantic, p);
        // An unrecognised type still takes a register, which keeps the numbers after it in step
        // with the source.
        if (!typeInfo(type, p.componentType, p.mask)) {
            p.componentType = ComponentType::Unknown;
            p.mask = 0;
        }
        p.registerIndex = reg++;
        out.push_back(p);
    };
    for (const auto& decl : params) {
        if (decl.empty() || (decl.size() == 1 && decl[0] == "void")) {
            continue;
        }
        std::size_t k = 0;
        bool isOut = false, isUniform = false;
        while (k < decl.size() && (modifiers().count(decl[k]) || decl[k] == "out" || decl[k] == "inout")) {
            // Only "out" marks a pure output; "inout" is also read by the shader and stays an
            // input.
            isOut = isOut || decl[k] == "out";
            isUniform = isUniform || decl[k] == "uniform";
            ++k;
        }
        if (isOut || isUniform || k >= decl.size()) {
            continue;
        }
        const std::string type = decl[k];
        std::string semantic;
        for (std::size_t c = k; c + 1 < decl.size(); ++c) {
            if (decl[c] == ":") {
                semantic = decl[c + 1];
            } else if (decl[c] == "=") {
                // Stops at a default value, whose own colon, as in "a ? b : c", would otherwise
                // pass for a semantic.
                break;
            }
        }
        if (!semantic.empty()) {
            add(type, semantic);
            continue;
        }
        const auto s = structs.find(type);
        // Without a semantic of its own a parameter must be a known struct, since its members then
        // have to supply the semantics.
        if (s == structs.end()) {
            error = "input without semantic in '" + entry + "'";
            return false;
        }
        for (const auto& m : s->second) {
            // Members without a semantic are left out and take no register.
            if (!m.semantic.empty()) {
                add(m.type, m.semantic);
            }
        }
    }
    return true;
}

}  // namespace Platform::Gpu::Shader
