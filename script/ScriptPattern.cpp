/*
 * Replaces find, match, gmatch and gsub in the script's string table with a backtracking matcher
 * that follows Lua 5.1 and charges its work to the run's budget. The four bodies take subject and
 * pattern as views of strings Lua holds and build a Matcher for the call. They then call matchAt
 * at one start position after another until one succeeds. Captures live in the Matcher and
 * describe the latest matchAt only, so they must be pushed before the next attempt. Searches for
 * plain text skip the Matcher and go through findPlain.
 */
#include "script/ScriptPattern.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "script/LuaCurrent.h"
#include "script/LuaFunctions.h"
#include "script/ScriptBudget.h"

namespace Script::Pattern {

namespace {

constexpr char kEscape = '%';
// A pattern with none of these characters can only match itself, which lets find use the plain
// search.
constexpr const char* kSpecials = "^$*+?.([%-";
constexpr int kMaxCaptures = 32;
// Both markers are negative, so they cannot be mistaken for a real capture length, which is 0 or
// more.
constexpr std::ptrdiff_t kUnfinished = -1;
constexpr std::ptrdiff_t kPosition = -2;
// Nesting of the matcher's own calls; a pattern deeper than this is refused.
constexpr int kMaxDepth = 200;
// Steps are charged to the budget in batches.
constexpr std::uint64_t kChargeBatch = 1000;

// The ctype functions need a value from 0 to 255. Where char is signed, a byte such as 0xE3 would
// otherwise reach them as a negative number.
unsigned char byte(char c)
{
    return static_cast<unsigned char>(c);
}

[[noreturn]] void fail(const char* message)
{
    throw std::runtime_error(message);
}

// One match of a pattern against a subject, as Lua 5.1's matcher does it.
class Matcher {
public:
    Matcher(const char* subject, std::size_t size) : begin(subject), end(subject + size) {}
    // Charges the steps left over from the last batch, also when an exception unwinds the match.
    // The returned message is ignored because a destructor must not throw.
    ~Matcher() { RunBudget::charge(steps); }
    // A copy would carry the same step count and charge it a second time.
    Matcher(const Matcher&) = delete;
    Matcher& operator=(const Matcher&) = delete;

    // The end of a match of the pattern at s, or null.
    const char* matchAt(const char* s, const char* p)
    {
        // A successful match leaves its captures in place for pushing, so the next attempt has to
        // start from level 0. The step count is not reset, which makes all attempts of a call add
        // up.
        level = 0;
        depth = 0;
        return match(s, p);
    }

    // The captures of the last match (or the whole match when it has none); the count pushed.
    int pushCaptures(Lua::lua_State* state, const char* s, const char* e) const
    {
        // A null s means the caller does not want the whole match as a substitute. find passes
        // null because it has already pushed the two positions.
        const int count = level == 0 && s != nullptr ? 1 : level;
        if (!lua().lua_checkstack(state, count + 2)) {
            fail("too many captures");
        }
        for (int i = 0; i < count; ++i) {
            pushCapture(state, i, s, e);
        }
        return count;
    }

    void pushCapture(Lua::lua_State* state, int i, const char* s, const char* e) const
    {
        const Plugin::LuaModule& l = lua();
        // Index 0 without captures means the whole match, which is why %1 works in a replacement
        // for a pattern without parentheses. Other indexes past the captures are errors.
        if (i >= level) {
            if (i != 0) {
                fail("invalid capture index");
            }
            l.lua_pushlstring(state, s, static_cast<std::size_t>(e - s));
            return;
        }
        const std::ptrdiff_t length = captures[i].length;
        if (length == kUnfinished) {
            fail("unfinished capture");
        }
        if (length == kPosition) {
            // A position capture gives a place counted from 1: "()" matched at offset 3 pushes 4.
            l.lua_pushinteger(state, captures[i].start - begin + 1);
        } else {
            l.lua_pushlstring(state, captures[i].start, static_cast<std::size_t>(length));
        }
    }

    const char* const begin;
    const char* const end;

private:
    struct Capture {
        const char* start;
        std::ptrdiff_t length;
    };

    void step()
    {
        if (++steps >= kChargeBatch) {
            const char* bound = RunBudget::charge(steps);
            // Cleared before the failure check, so the destructor does not charge this batch again
            // when fail throws.
            steps = 0;
            if (bound != nullptr) {
                fail(bound);
            }
        }
    }

    // Turns the digit character into an index, '1' into 0 and '9' into 8. "%0" gives -1 and is
    // refused, as is a capture still open, whose length is not known yet.
    int checkCapture(int l) const
    {
        l -= '1';
        if (l < 0 || l >= level || captures[l].length == kUnfinished) {
            fail("invalid capture index");
        }
        return l;
    }

    // Picks the innermost open capture. In "(a(b)c)" the first ')' closes capture 1; at the
    // second, capture 1 already has a length, so the search goes on to capture 0.
    int captureToClose() const
    {
        for (int l = level - 1; l >= 0; --l) {
            if (captures[l].length == kUnfinished) {
                return l;
            }
        }
        fail("invalid pattern capture");
    }

    // Returns the place just after one pattern item, which is where a repeat sign would stand. For
    // "%a+" that is the '+', for "[0-9]*" the '*'. The caller must not pass the end of the
    // pattern.
    static const char* classEnd(const char* p)
    {
        const char c = *p++;
        if (c == kEscape) {
            if (*p == '\0') {
                fail("malformed pattern (ends with '%')");
            }
            return p + 1;
        }
        if (c == '[') {
            if (*p == '^') {
                ++p;
            }
            // The first character is consumed before the test for ']', so "[]]" is a set that
            // holds ']'. An escaped character is skipped along with its '%' and cannot close the
            // set either.
            do {
                if (*p == '\0') {
                    fail("malformed pattern (missing ']')");
                }
                if (*(p++) == kEscape && *p != '\0') {
                    ++p;
                }
            } while (*p != ']');
            return p + 1;
        }
        return p;
    }

    // Tests c against the letter after a '%'. An upper-case letter inverts the class, so %D
    // accepts 'x'. A character that names no class stands for itself, as in "%.".
    static bool matchClass(int c, int cl)
    {
        bool result = false;
        switch (std::tolower(cl)) {
        case 'a': result = std::isalpha(c); break;
        case 'c': result = std::iscntrl(c); break;
        case 'd': result = std::isdigit(c); break;
        case 'l': result = std::islower(c); break;
        case 'p': result = std::ispunct(c); break;
        case 's': result = std::isspace(c); break;
        case 'u': result = std::isupper(c); break;
        case 'w': result = std::isalnum(c); break;
        case 'x': result = std::isxdigit(c); break;
        case 'z': result = c == 0; break;
        default: return cl == c;
        }
        return std::isupper(cl) ? !result : result;
    }

    // p is at the '[' and ec at the closing ']'. The sign is returned on a hit and its opposite at
    // the end, so one loop serves both plain and '^' sets.
    static bool matchBracketClass(int c, const char* p, const char* ec)
    {
        bool sign = true;
        if (*(p + 1) == '^') {
            sign = false;
            ++p;
        }
        while (++p < ec) {
            if (*p == kEscape) {
                ++p;
                if (matchClass(c, byte(*p))) {
                    return sign;
                }
            } else if (*(p + 1) == '-' && p + 2 < ec) {
                p += 2;
                if (byte(*(p - 2)) <= c && c <= byte(*p)) {
                    return sign;
                }
            } else if (byte(*p) == c) {
                return sign;
            }
        }
        return !sign;
    }

    static bool singleMatch(int c, const char* p, const char* ep)
    {
        switch (*p) {
        case '.': return true;
        case kEscape: return matchClass(c, byte(*(p + 1)));
        case '[': return matchBracketClass(c, p, ep - 1);
        default: return byte(*p) == c;
        }
    }

    // Handles %b with p at its two delimiters. For "%b()" on "(a(b)c)d" the count goes 1, 2, 1, 0
    // and the result is the place of 'd'. A subject that ends before the count reaches 0 does not
    // match.
    const char* matchBalance(const char* s, const char* p) const
    {
        if (*p == '\0' || *(p + 1) == '\0') {
            fail("unbalanced pattern");
        }
        if (s >= end || *s != *p) {
            return nullptr;
        }
        const char open = *p;
        const char close = *(p + 1);
        int count = 1;
        while (++s < end) {
            // The closing character is tested first, so with two equal delimiters, as in "%b||",
            // the second one ends the match instead of nesting.
            if (*s == close) {
                if (--count == 0) {
                    return s + 1;
                }
            } else if (*s == open) {
                ++count;
            }
        }
        return nullptr;
    }

    // Takes as many items as possible, then gives them back one by one until the rest of the
    // pattern fits. For "a*ab" on "aaab" it takes three, the rest fails at 'b', and with two it
    // succeeds.
    const char* maxExpand(const char* s, const char* p, const char* ep)
    {
        std::ptrdiff_t i = 0;
        while (s + i < end && singleMatch(byte(*(s + i)), p, ep)) {
            ++i;
            // Without a step here, a long run of one class would be scanned without being charged.
            step();
        }
        for (; i >= 0; --i) {
            if (const char* result = match(s + i, ep + 1)) {
                return result;
            }
        }
        return nullptr;
    }

    // Tries the rest of the pattern first and takes one more item only when that fails, which
    // gives the shortest match. The loop needs no step of its own because each round calls match,
    // which charges one.
    const char* minExpand(const char* s, const char* p, const char* ep)
    {
        for (;;) {
            if (const char* result = match(s, ep + 1)) {
                return result;
            }
            if (s < end && singleMatch(byte(*s), p, ep)) {
                ++s;
            } else {
                return nullptr;
            }
        }
    }

    const char* startCapture(const char* s, const char* p, std::ptrdiff_t what)
    {
        if (level >= kMaxCaptures) {
            fail("too many captures");
        }
        // The capture has to be recorded before the rest is matched, since the rest may close it
        // or refer to it. If the rest fails, level goes back, so another branch sees the captures
        // as they were.
        captures[level] = {s, what};
        ++level;
        const char* result = match(s, p);
        if (result == nullptr) {
            --level;
        }
        return result;
    }

    const char* endCapture(const char* s, const char* p)
    {
        const int l = captureToClose();
        // Closes the capture for the rest of the pattern and opens it again on failure, because a
        // repeat inside it may then retry with another length.
        captures[l].length = s - captures[l].start;
        const char* result = match(s, p);
        if (result == nullptr) {
            captures[l].length = kUnfinished;
        }
        return result;
    }

    const char* matchCapture(const char* s, int l) const
    {
        l = checkCapture(l);
        const auto length = static_cast<std::size_t>(captures[l].length);
        // The length is compared first so that memcmp stays inside the subject. For a position
        // capture the marker -2 becomes a huge unsigned number, so referring back to one never
        // matches.
        if (static_cast<std::size_t>(end - s) >= length && std::memcmp(captures[l].start, s, length) == 0) {
            return s + length;
        }
        return nullptr;
    }

    // Every recursive call goes through here, so depth limits how much native stack a pattern can
    // use. Captures, repeats and '?' recurse; plain characters are handled by the loop in
    // matchBody and add no depth.
    const char* match(const char* s, const char* p)
    {
        if (++depth > kMaxDepth) {
            fail("pattern too complex");
        }
        const char* result = matchBody(s, p);
        --depth;
        return result;
    }

    // Walks the pattern from p and returns the end of the match, or null. Items without choices
    // move s and p forward in the loop; items with alternatives hand the rest of the pattern to
    // match.
    const char* matchBody(const char* s, const char* p)
    {
        for (;;) {
            step();
            switch (*p) {
            case '(':
                if (*(p + 1) == ')') {
                    return startCapture(s, p + 2, kPosition);
                }
                return startCapture(s, p + 1, kUnfinished);
            case ')':
                return endCapture(s, p + 1);
            case '\0':
                return s;
            case '$':
                // The '$' is an anchor only as the last character; elsewhere it goes on below as
                // an ordinary character.
                if (*(p + 1) == '\0') {
                    return s == end ? s : nullptr;
                }
                break;
            case kEscape:
                if (*(p + 1) == 'b') {
                    s = matchBalance(s, p + 2);
                    if (s == nullptr) {
                        return nullptr;
                    }
                    // Skips "%b" and its two delimiters. matchBalance has already made sure that
                    // both exist, so this cannot pass the end of the pattern.
                    p += 4;
                    continue;
                }
                if (*(p + 1) == 'f') {
                    p += 2;
                    if (*p != '[') {
                        fail("missing '[' after '%f' in pattern");
                    }
                    const char* ep = classEnd(p);
                    // The frontier matches between two bytes and consumes nothing: the one before
                    // must be outside the set, the one after inside. "%f[%a]" fits at the start of
                    // "ab", where a zero byte stands in for the missing one. Looking back from
                    // begin, not from the search start, shows the true previous byte.
                    const char previous = s == begin ? '\0' : *(s - 1);
                    // The subject ends with a zero byte, as every Lua string does.
                    const char current = s < end ? *s : '\0';
                    if (matchBracketClass(byte(previous), p, ep - 1) || !matchBracketClass(byte(current), p, ep - 1)) {
                        return nullptr;
                    }
                    p = ep;
                    continue;
                }
                if (std::isdigit(byte(*(p + 1)))) {
                    s = matchCapture(s, byte(*(p + 1)));
                    if (s == nullptr) {
                        return nullptr;
                    }
                    p += 2;
                    continue;
                }
                break;
            default:
                break;
            }
            const char* ep = classEnd(p);
            // The test against end keeps '.' and inverted sets from matching the byte after the
            // subject.
            const bool matched = s < end && singleMatch(byte(*s), p, ep);
            switch (*ep) {
            case '?':
                // Tries with the item first. If the rest then fails, the loop goes on without the
                // item and needs no recursion.
                if (matched) {
                    if (const char* result = match(s + 1, ep + 1)) {
                        return result;
                    }
                }
                p = ep + 1;
                continue;
            case '*':
                return maxExpand(s, p, ep);
            case '+':
                // One item is already matched, so the rest of '+' is the same as '*' from the next
                // byte.
                return matched ? maxExpand(s + 1, p, ep) : nullptr;
            case '-':
                return minExpand(s, p, ep);
            default:
                if (!matched) {
                    return nullptr;
                }
                ++s;
                p = ep;
                continue;
            }
        }
    }

    int level = 0;
    int depth = 0;
    std::uint64_t steps = 0;
    Capture captures[kMaxCaptures] = {};
};

// A string argument without a copy: the text stays on the stack for the call.
std::string_view stringArgument(Lua::lua_State* state, int index)
{
    const Plugin::LuaModule& l = lua();
    if (!l.lua_isstring(state, index)) {
        checkString(state, index);
    }
    // lua_tolstring turns a number into text in its stack slot, so 12 is searched as "12". The
    // view stays valid only while that slot holds the string.
    std::size_t size = 0;
    const char* text = l.lua_tolstring(state, index, &size);
    return {text, size};
}

// The first place of the needle at or after start, or npos. glibc's memmem is linear in the
// subject (two-way for long needles), where a plain find compares the whole needle at every
// place. It searches a window at a time and looks at the run's bounds between windows, so
// that even a linear search of a long subject ends soon after the deadline or a close.
std::size_t findPlain(std::string_view subject, std::string_view needle, std::size_t start)
{
    if (needle.empty()) {
        return start;
    }
    constexpr std::size_t kWindow = std::size_t(1) << 20;
    // A window is at least as long as the needle; otherwise a very long needle would be compared
    // again after each small advance.
    const std::size_t window = std::max(kWindow, needle.size());
    for (std::size_t from = start; from < subject.size() && subject.size() - from >= needle.size(); from += window) {
        RunBudget::checkCall();
        // Neighbouring windows overlap by the needle's length minus one, so a match across the
        // border is not lost. With a needle of 3 bytes, a match starting at 1048575 ends at
        // 1048577, the last byte of the first window; the second window starts at 1048576.
        const std::size_t length = std::min(subject.size() - from, window + needle.size() - 1);
        if (const void* found = memmem(subject.data() + from, length, needle.data(), needle.size())) {
            return static_cast<std::size_t>(static_cast<const char*>(found) - subject.data());
        }
    }
    return std::string_view::npos;
}

// Lua 5.1's start position: negative counts from the end; the result lies in 0 … size.
std::size_t startOf(Lua::lua_State* state, int index, std::size_t size)
{
    std::int64_t position = lua().lua_type(state, index) <= LUA_TNIL ? 1 : checkInteger(state, index);
    if (position < 0) {
        position += static_cast<std::int64_t>(size) + 1;
    }
    // With size 5, a position of -2 becomes 4 and then offset 3, while -10 and 0 both give offset
    // 0. A position of 9 is cut to 5, the end of the subject, where an empty match is still
    // possible.
    position = position >= 0 ? position - 1 : -1;
    if (position < 0) {
        return 0;
    }
    return static_cast<std::size_t>(position) > size ? size : static_cast<std::size_t>(position);
}

int findOrMatch(Lua::lua_State* state, bool find)
{
    const Plugin::LuaModule& l = lua();
    const std::string_view subject = stringArgument(state, 1);
    const std::string_view pattern = stringArgument(state, 2);
    const std::size_t start = startOf(state, 3, subject.size());
    // The pattern's text ends at its first zero byte, as the run time reads it.
    const char* p = pattern.data();
    if (find && (l.lua_toboolean(state, 4) || std::strpbrk(p, kSpecials) == nullptr)) {
        const std::size_t found = findPlain(subject, pattern, start);
        if (found != std::string_view::npos) {
            l.lua_pushinteger(state, static_cast<lua_Integer>(found + 1));
            // Both positions count from 1 and the second is inclusive. "b" in "abc" gives 2 and 2;
            // an empty needle gives an end one below its start.
            l.lua_pushinteger(state, static_cast<lua_Integer>(found + pattern.size()));
            return 2;
        }
        l.lua_pushnil(state);
        return 1;
    }
    Matcher matcher(subject.data(), subject.size());
    // The '^' binds to the start position, not to the subject's first byte: "^b" matches "abc"
    // when the search starts at 2.
    const bool anchor = *p == '^';
    if (anchor) {
        ++p;
    }
    const char* s = subject.data() + start;
    do {
        if (const char* e = matcher.matchAt(s, p)) {
            if (find) {
                l.lua_pushinteger(state, s - matcher.begin + 1);
                l.lua_pushinteger(state, e - matcher.begin);
                return matcher.pushCaptures(state, nullptr, nullptr) + 2;
            }
            return matcher.pushCaptures(state, s, e);
        }
    } while (s++ < matcher.end && !anchor);
    l.lua_pushnil(state);
    return 1;
}

int findBody(Lua::lua_State* state)
{
    return findOrMatch(state, true);
}

int matchBody(Lua::lua_State* state)
{
    return findOrMatch(state, false);
}

// Upvalues: the subject, the pattern and where the next search starts.
int gmatchStepBody(Lua::lua_State* state)
{
    // Returning no values when nothing more matches is what ends the script's for loop. A leading
    // '^' is not removed here, so it matches a literal '^'.
    const Plugin::LuaModule& l = lua();
    std::size_t size = 0;
    const char* subject = l.lua_tolstring(state, lua_upvalueindex(1), &size);
    const char* p = l.lua_tolstring(state, lua_upvalueindex(2), nullptr);
    Matcher matcher(subject, size);
    for (const char* s = subject + l.lua_tointeger(state, lua_upvalueindex(3)); s <= matcher.end; ++s) {
        if (const char* e = matcher.matchAt(s, p)) {
            // An empty match moves on by one, so that the loop ends.
            const std::ptrdiff_t next = e - subject + (e == s ? 1 : 0);
            // Stores the new start in the closure before the captures are pushed. For "%a*" on
            // "ab" the first call yields "ab" and stores 2, the second yields an empty match and
            // stores 3, and the third finds 3 past the end.
            l.lua_pushinteger(state, next);
            l.lua_replace(state, lua_upvalueindex(3));
            return matcher.pushCaptures(state, s, e);
        }
    }
    return 0;
}

int gmatchBody(Lua::lua_State* state)
{
    const Plugin::LuaModule& l = lua();
    // Called for the check and the conversion in place, so that the closure receives strings even
    // when the script passed numbers.
    stringArgument(state, 1);
    stringArgument(state, 2);
    // Drops further arguments, so the three values on the stack are exactly the closure's upvalues
    // in the order gmatchStepBody reads them.
    l.lua_settop(state, 2);
    l.lua_pushinteger(state, 0);
    l.lua_pushcclosure(state, &published<gmatchStepBody>, 3);
    return 1;
}

// The replacement of one match, appended to out.
void appendReplacement(Lua::lua_State* state, const Matcher& matcher, const char* s, const char* e, std::string& out)
{
    const Plugin::LuaModule& l = lua();
    const int type = l.lua_type(state, 3);
    if (type == LUA_TNUMBER || type == LUA_TSTRING) {
        std::size_t size = 0;
        const char* replacement = l.lua_tolstring(state, 3, &size);
        for (std::size_t i = 0; i < size; ++i) {
            if (replacement[i] != kEscape) {
                // Copies the text up to the next '%' in one piece. For "ab%1" stop is 2 and i
                // becomes 1, so the loop's own increment lands on the '%'.
                const void* escape = std::memchr(replacement + i, kEscape, size - i);
                const std::size_t stop = escape != nullptr ? static_cast<const char*>(escape) - replacement : size;
                out.append(replacement + i, stop - i);
                i = stop - 1;
                continue;
            }
            ++i;
            if (!std::isdigit(byte(replacement[i]))) {
                out += replacement[i];
            } else if (replacement[i] == '0') {
                out.append(s, static_cast<std::size_t>(e - s));
            } else {
                // The capture goes over the stack so that a position capture is turned into text
                // by lua_tolstring; the pop below keeps repeated references from filling the
                // stack.
                matcher.pushCapture(state, replacement[i] - '1', s, e);
                std::size_t length = 0;
                const char* capture = l.lua_tolstring(state, -1, &length);
                out.append(capture, length);
                l.pop(state);
            }
        }
        return;
    }
    if (type == LUA_TFUNCTION) {
        l.lua_pushvalue(state, 3);
        const int count = matcher.pushCaptures(state, s, e);
        callBack(state, count, 1);
    } else {
        // A table is looked up by the first capture, or by the whole match if there is none.
        // gettable puts the value in the key's place, so both branches leave one value.
        matcher.pushCapture(state, 0, s, e);
        l.lua_gettable(state, 3);
    }
    // A result of false or nil keeps the matched text, so a function or table may replace only
    // some of the matches.
    if (!l.lua_toboolean(state, -1)) {
        out.append(s, static_cast<std::size_t>(e - s));
    } else if (!l.lua_isstring(state, -1)) {
        throw std::runtime_error(std::string("invalid replacement value (a ") + typeName(state, -1) + ")");
    } else {
        std::size_t length = 0;
        const char* value = l.lua_tolstring(state, -1, &length);
        out.append(value, length);
    }
    l.pop(state);
}

int gsubBody(Lua::lua_State* state)
{
    const Plugin::LuaModule& l = lua();
    const std::string_view subject = stringArgument(state, 1);
    const std::string_view pattern = stringArgument(state, 2);
    const int type = l.lua_type(state, 3);
    // An empty pattern matches before each byte and once at the end, so size + 1 is the most there
    // can be. A limit of 0 or less returns the subject unchanged with a count of 0.
    const std::int64_t most = l.lua_type(state, 4) <= LUA_TNIL ? static_cast<std::int64_t>(subject.size()) + 1
                                                                : checkInteger(state, 4);
    if (type != LUA_TNUMBER && type != LUA_TSTRING && type != LUA_TFUNCTION && type != LUA_TTABLE) {
        throw std::runtime_error("bad argument #3 to 'gsub' (string/function/table expected)");
    }
    const char* p = pattern.data();
    const bool anchor = *p == '^';
    if (anchor) {
        ++p;
    }
    Matcher matcher(subject.data(), subject.size());
    std::string out;
    const char* s = matcher.begin;
    std::int64_t count = 0;
    while (count < most) {
        const char* e = matcher.matchAt(s, p);
        if (e != nullptr) {
            ++count;
            appendReplacement(state, matcher, s, e, out);
        }
        // An empty match copies one byte and moves on, or the loop would stay in place. Replacing
        // "x*" by "-" in "abc" therefore gives "-a-b-c-" with a count of 4.
        if (e != nullptr && e > s) {
            s = e;
        } else if (s < matcher.end) {
            out += *s++;
        } else {
            break;
        }
        // The result is the host's memory, outside the state's meter.
        RunBudget::chargeBytes(out.size());
        if (anchor) {
            break;
        }
    }
    // Adds what was not searched, either because the limit was reached or because an anchored
    // pattern had its one attempt.
    out.append(s, static_cast<std::size_t>(matcher.end - s));
    l.lua_pushlstring(state, out.data(), out.size());
    l.lua_pushinteger(state, static_cast<lua_Integer>(count));
    return 2;
}

}  // namespace

// Must run after the string library is opened: without a table named "string" it installs nothing.
// Method calls such as s:find(p) are covered too, since Lua's string metatable looks its methods
// up in that same table.
void install(const Plugin::LuaModule& lua, Lua::lua_State* state)
{
    lua.lua_getfield(state, LUA_GLOBALSINDEX, "string");
    if (lua.lua_type(state, -1) == LUA_TTABLE) {
        static constexpr struct {
            const char* name;
            lua_CFunction function;
        } kFunctions[] = {{"find", &published<findBody>},
                          {"match", &published<matchBody>},
                          {"gmatch", &published<gmatchBody>},
                          {"gsub", &published<gsubBody>}};
        for (const auto& function : kFunctions) {
            lua.lua_pushcclosure(state, function.function, 0);
            lua.lua_setfield(state, -2, function.name);
        }
    }
    // getfield pushed one value whether or not it was a table, so the pop stands outside the
    // condition.
    lua.pop(state);
}

}  // namespace Script::Pattern
