#include <gtest/gtest.h>

#include <filesystem>

#include "ScriptHarness.h"
#include "core/Text.h"
#include "effect/item/EffectItemString.h"
#include "script/ScriptValue.h"

namespace {

// A code item "@local v" holding a value, with the header's default "7", run on both engines.
struct ValueRun {
    explicit ValueRun(bool jit, const std::wstring& headerText = L"7",
                      std::uint8_t type = Effect::EffectItemType::ScriptCode)
        : h(jit)
    {
        header["@local v"] = std::make_unique<Effect::EffectItemString>(owner, L"値", headerText, type);
        h.effect->getScriptResource()->templates.push_back(&*header.find("@local v"));
        item = new Effect::EffectItemString(owner, L"値", headerText, type);
        h.effect->scriptItems["@local v"].reset(item);
    }

    ScriptHarness h;
    std::vector<Effect::EffectItem*> owner;
    Effect::ScriptItemMap header;
    Effect::EffectItemString* item;
};

}  // namespace

TEST(ScriptValue, EveryDialogFormIsDataAndCodeIsRefused)
{
    const std::string sentinel = (std::filesystem::temp_directory_path() / "qv_value_sentinel").string();
    std::filesystem::remove(sentinel);
    // text as stored, the check the script makes of v; refused values give the header's 7.
    const struct {
        std::wstring text;
        const char* check;
    } cases[] = {
        {L"", "v == nil"},
        {L"nil", "v == nil"},
        {L"true", "v == true"},
        {L" false ", "v == false"},
        {L"12", "v == 12"},
        {L"-0.25", "v == -0.25"},
        {L"- 3", "v == -3"},
        {L"1.5e3", "v == 1500"},
        // The largest exponents both engines read: beyond them LuaJIT calls the numeral malformed.
        {L"1e1048575", "v == math.huge"},
        {L"1e-1048575", "v == 0"},
        {L".5", "v == 0.5"},
        {L"0xff0000", "v == 0xff0000"},
        // More digits than a double holds: rounded once, as the engines round it, not digit by digit.
        {L"0x200000000000018", "v == 0x200000000000018 and v == 2^57 + 32"},
        {L"\"a\\\"b\\n\\65\"", "v == 'a\"b\\nA'"},
        {L"'single'", "v == 'single'"},
        {L"{}", "type(v) == 'table' and next(v) == nil"},
        {L"{1, 2, 3}", "#v == 3 and v[1] == 1 and v[3] == 3"},
        {L"{0xff0000;\"x\", true,}", "v[1] == 0xff0000 and v[2] == 'x' and v[3] == true"},
        {L"{x = 1, [\"y\"] = 2, [3] = 'z'}", "v.x == 1 and v.y == 2 and v[3] == 'z'"},
        {L"{{1, 2}, {3, 4}}", "v[2][1] == 3"},
        {L"{ends = 1, nil_ = 2}", "v.ends == 1 and v.nil_ == 2"},
        {L"{[1] = 'n', [\"1\"] = 's', [true] = 't', [false] = 'f'}", "v[1] == 'n' and v['1'] == 's' and v[true] == 't' and v[false] == 'f'"},
        // Code: refused, the header's default stands.
        {L"os.execute(\"touch " + std::wstring(sentinel.begin(), sentinel.end()) + L"\") or 0", "v == 7"},
        {L"math.pi", "v == 7"},
        {L"1 + 1", "v == 7"},
        {L"{1, f()}", "v == 7"},
        {L"\"a\" .. \"b\"", "v == 7"},
        {L"'unclosed", "v == 7"},
        {L"1 -- comment", "v == 7"},
        {L"function() end", "v == 7"},
        {L"12abc", "v == 7"},
        // Lua has no unary plus: as code this is no value, so as data it is none either.
        {L"+8", "v == 7"},
        {L"{1, +2}", "v == 7"},
        {L"1e1048576", "v == 7"},
        // A reserved word is no field name.
        {L"{true = 5}", "v == 7"},
        {L"{x = 1, end = 2}", "v == 7"},
        // A key given twice: the order of a constructor's assignments is undefined.
        {L"{[\"y\"] = {true, false}, y = nil}", "v == 7"},
        {L"{x = 1, x = 2}", "v == 7"},
        {L"{[1] = 'a', [1.0] = 'b'}", "v == 7"},
        {L"{[0] = 'a', [-0] = 'b'}", "v == 7"},
        {L"{[true] = 1, [true] = 2}", "v == 7"},
        {L"0.000001e-0001048576", "v == 7"},
        {L"\"\\300\"", "v == 7"},
    };
    for (const bool jit : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(jit ? "LuaJIT " : "Lua ") + System::wideToUtf8(c.text));
            ValueRun run(jit);
            run.item->value = c.text;
            const auto r = run.h.runEffect(std::string("assert(") + c.check + ")");
            EXPECT_FALSE(r.failed) << r.error;
            const bool refused = std::string(c.check) == "v == 7";
            EXPECT_EQ(run.h.log.contains("script value refused"), refused);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(sentinel));
}

TEST(ScriptValue, RefusalNamesTheItemOnceAndTheHeadersOwnCodeStillRuns)
{
    // The header's own default is the script's text and runs as it always did.
    ValueRun run(true, L"obj.frame * 2");
    EXPECT_FALSE(run.h.runEffect("assert(v == 20)").failed);
    EXPECT_FALSE(run.h.log.contains("script value refused"));

    run.item->value = L"os.exit(3)";
    EXPECT_FALSE(run.h.runEffect("assert(v == 20)").failed);
    EXPECT_FALSE(run.h.runEffect("assert(v == 20)").failed);
    EXPECT_EQ(run.h.log.count("WARN|Plugin::LuaInstance::setScriptVariables|script value refused, not a number, "
                              "text, boolean or table [harness] 値: os.exit(3)"),
              1);
}

TEST(ScriptValue, TableItemsAreReadAsTheirBracedText)
{
    for (const bool jit : {true, false}) {
        ValueRun run(jit, L"1,2", Effect::EffectItemType::ScriptTable);
        run.item->value = L"10, 20,30";
        EXPECT_FALSE(run.h.runEffect("assert(#v == 3 and v[2] == 20)").failed);
        run.item->value = L"1}, os.exit(3), {";
        EXPECT_FALSE(run.h.runEffect("assert(#v == 2 and v[2] == 2)").failed);
        EXPECT_TRUE(run.h.log.contains("script value refused"));
    }
}

TEST(ScriptValue, StringItemsDecodeLuaEscapesWithoutCompiling)
{
    const struct {
        std::string text;
        std::string decoded;
    } cases[] = {
        {"plain", "plain"},
        {"a\\tb", "a\tb"},
        {"q\\\"\\'", "q\"'"},
        {"\\65\\066x", "ABx"},
        {"\\x41", "A"},
        {"line\r\nnext\rlast", "line\nnext\nlast"},
        {"end\\", "end\\"},
        {"big\\999", "big\\999"},
        {"\" injected = 1 --", "\" injected = 1 --"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Script::decodeEscapes(c.text), c.decoded) << c.text;
    }
}
