/*
 * Feeds script text with "--" directives to loadScript and checks what comes out: the items, the
 * warnings, the engine tags asked for and the messages shown. parse() builds a filter effect from
 * the text; rows() then turns its items into lines of text that can be compared with a table, and
 * warned() picks the warnings out of the captured log. The fixture replaces the engine lookup and
 * the error display with hooks that only record, so no engine is loaded. The records grow for the
 * whole of a test, so tables that check them per case clear them first. Later tests go on from a
 * parsed effect to copying, value lists, track groups, file events and failing scripts.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/IniFile.h"
#include "core/LogCapture.h"
#include "core/ScopedHooks.h"
#include "core/Singleton.h"
#include "core/Text.h"
#include "effect/EffectEvent.h"
#include "effect/EffectHooks.h"
#include "effect/item/EffectItemCheck.h"
#include "effect/item/EffectItemCheckSection.h"
#include "effect/item/EffectItemColor.h"
#include "effect/item/EffectItemData.h"
#include "effect/item/EffectItemFigureSelect.h"
#include "effect/item/EffectItemFile.h"
#include "effect/item/EffectItemFolder.h"
#include "effect/item/EffectItemNumber.h"
#include "effect/item/EffectItemNumberGroup.h"
#include "effect/item/EffectItemSelect.h"
#include "effect/item/EffectItemString.h"
#include "effect/item/EffectItemText.h"
#include "effect/script/ScriptFilter.h"
#include "effect/script/CameraScript.h"
#include "effect/script/SceneChangeScript.h"
#include "effect/object/SceneChange.h"
#include "effect/script/ScriptInput.h"
#include "media/ResourceBuffer.h"
#include "project/Object.h"
#include "render/RenderVideoTargetObject.h"

namespace {

using Effect::EffectItem;

// "%g" gives at most six significant digits and drops trailing zeros, so 50.0 reads "50" and 1.0 /
// 10 reads "0.1". The expected rows depend on this short form.
std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// One row per item: class, type code, key, label, then what the item holds.
std::string row(const std::string& key, const EffectItem& item)
{
    using namespace Effect;
    // typeid on the reference gives the class of the object itself, not EffectItem. That is how a
    // row tells EffectItemCheckInteger from EffectItemCheck, although both pass the same cast
    // below.
    std::string text = System::typeDisplayName(typeid(item).name()) + " " + std::to_string(item.typeCode) + " " + key
                     + " [" + System::wideToUtf8(item.name) + "] ";
    if (const auto* n = dynamic_cast<const EffectItemNumber*>(&item)) {
        // Numbers are held multiplied by the scale, and the step is its inverse. For
        // "--track0:Size,0,100,50" the step is 0.1, so the scale is 10, the stored default is 500
        // and the row shows 500 / 10 = 50. The double keeps these divisions from being cut to
        // whole numbers.
        const double scale = n->scale;
        text += number(n->defaultValue / scale) + "," + number(n->minValue / scale) + "," + number(n->maxValue / scale)
              + " step " + number(1.0 / scale) + " slider " + number(n->sliderRate) + " text "
              + System::wideToUtf8(n->unitText);
    } else if (const auto* c = dynamic_cast<const EffectItemCheck*>(&item)) {
        // Integer checks come through here as well, so their rows say "on" or "off" and never show
        // the number itself.
        text += c->value ? "on" : "off";
        text += c->hasRow ? " row" : "";
    } else if (const auto* s = dynamic_cast<const EffectItemCheckSection*>(&item)) {
        // Only the first value counts here, and a section without values reads as "off" instead of
        // being indexed.
        text += !s->values.empty() && s->values[0] ? "on" : "off";
    } else if (const auto* k = dynamic_cast<const EffectItemColor*>(&item)) {
        char hex[16];
        // Two digits per channel keep leading zeros: 0x00ff80 reads "00ff80".
        std::snprintf(hex, sizeof hex, "%02x%02x%02x", k->red, k->green, k->blue);
        // An unset colour hides its channels, so a row cannot pass by accident on whatever red,
        // green and blue hold.
        text += k->unset ? std::string("unset") : std::string(hex);
    } else if (const auto* f = dynamic_cast<const EffectItemFile*>(&item)) {
        text += "'" + System::wideToUtf8(f->path) + "'";
    } else if (const auto* d = dynamic_cast<const EffectItemFolder*>(&item)) {
        text += "'" + System::wideToUtf8(d->path) + "'";
    } else if (const auto* g = dynamic_cast<const EffectItemFigureSelect*>(&item)) {
        // The index alone does not identify a figure: "my.svg" has index -1, so the name is
        // printed beside it.
        text += std::to_string(g->index) + " " + System::wideToUtf8(g->getName());
    } else if (const auto* l = dynamic_cast<const EffectItemSelect*>(&item)) {
        // The choices are printed for the plain select code only; an item of this class with
        // another code shows just its key and label.
        if (item.typeCode == EffectItemType::Select) {
            text += std::to_string(l->value) + " {";
            // Entries come in the order the list gives them, not the order of the directive:
            // "A=3,B=2" is expected as "B=2;A=3;".
            for (const auto& [value, name] : l->list->getNames()) {
                text += System::wideToUtf8(name) + "=" + std::to_string(value) + ";";
            }
            text += "}";
        }
    } else if (const auto* t = dynamic_cast<const EffectItemText*>(&item)) {
        text += "'" + System::wideToUtf8(t->text) + "'";
    } else if (const auto* v = dynamic_cast<const EffectItemString*>(&item)) {
        text += "'" + System::wideToUtf8(v->value) + "'";
    } else if (const auto* b = dynamic_cast<const EffectItemData*>(&item)) {
        text += std::to_string(b->bytes.size());
    } else if (const auto* m = dynamic_cast<const EffectItemNumberGroup*>(&item)) {
        // Members are printed by label in group order, so x and y labelled X and Y read "X;Y;".
        // Whether they point at the right items is checked in the copy test.
        for (const EffectItemNumber* member : m->members) {
            text += System::wideToUtf8(member->name) + ";";
        }
    }
    // The flags come last for every class. Group labels and separators add no text of their own,
    // which is why their expected rows have two spaces before the first flag.
    if (item.hidden) {
        text += " hidden";
    }
    if (item.noValue) {
        text += " novalue";
    }
    return text;
}

// Rows in item-list order; each must be the template entry of the same place.
std::vector<std::string> rows(const Effect::ScriptEffect& effect)
{
    std::vector<std::string> result;
    const auto& templates = effect.getScriptResource()->templates;
    for (std::size_t i = 0; i < effect.items.size(); ++i) {
        // scriptItems is keyed by name, so the key is found by comparing addresses. "?" remains
        // when the list holds an item that the map does not, and no expected row has that key.
        std::string key = "?";
        for (const auto& [name, item] : effect.scriptItems) {
            if (item.get() == effect.items[i]) {
                key = name;
            }
        }
        result.push_back(row(key, *effect.items[i]));
    }
    // An unequal count adds one more row, such as "templates 3". No table expects such a row, so
    // the comparison fails even when each item is right.
    if (templates.size() != effect.items.size()) {
        result.push_back("templates " + std::to_string(templates.size()));
    }
    return result;
}

// The hooks are set in the constructor body, after all members exist, because both lambdas write
// to the vectors through "this".
class ScriptParamsTest : public testing::Test {
protected:
    ScriptParamsTest()
    {
        // Each request is recorded before it is judged, so a refused tag is listed too. A null tag
        // is recorded as "(default)". Known tags give a null engine, which is enough for loading;
        // an unknown one throws, and the tests use "nope" for that.
        hooks->findScriptEngine = [this](const char* tag) -> std::shared_ptr<Plugin::ScriptPlugin> {
            const std::string name = tag != nullptr ? tag : "(default)";
            enginesAsked.push_back(name);
            if (name != "lua" && name != "luaJIT" && name != "(default)") {
                throw std::runtime_error("not found script plugin.");
            }
            return nullptr;
        };
        // Collects the text as UTF-8 so that it can be compared with plain literals and no message
        // is shown during the run.
        hooks->showError = [this](const std::wstring& text) { errors.push_back(System::wideToUtf8(text)); };
    }

    // Loads the text as script "Blur@fx" and returns the effect even if the scan stopped early;
    // callers judge that by the items and the log. A null label means there is nowhere to put a
    // "--label:" text, a null tag leaves the engine to the script or the default, and an empty
    // path makes warnings name the script instead of a file.
    std::shared_ptr<Effect::ScriptFilter> parse(const std::string& text, std::wstring* label = nullptr,
                                                const char* tag = nullptr, const wchar_t* path = L"")
    {
        auto effect = std::make_shared<Effect::ScriptFilter>(L"Blur@fx");
        effect->createResource();
        // The path has to be in the resource before loadScript runs, because a stopped scan names
        // the file in its warning. This is why the resource is made here first; tests that set no
        // path call loadScript directly.
        effect->getScriptResource()->path = path;
        effect->loadScript({L"Blur@fx", text}, L"/scripts", label, tag);
        return effect;
    }

    // The warnings logged so far.
    std::vector<std::string> warned() const
    {
        // Captured lines have the form "LEVEL|source|message". rfind with position 0 matches at
        // the start only, so "WARN|" inside a message does not count.
        std::vector<std::string> found;
        for (const std::string& line : log.texts()) {
            if (line.rfind("WARN|", 0) == 0) {
                found.push_back(line);
            }
        }
        return found;
    }

    System::ScopedHooks<Effect::EffectHooks> hooks{Effect::effectHooks()};
    // Tags in the order they were asked for. The order matters when a refused "--script" is
    // followed by the default request.
    std::vector<std::string> enginesAsked;
    std::vector<std::string> errors;
    LogCapture log;
};

TEST_F(ScriptParamsTest, EachDirectiveMakesItsItem)
{
    // The text is a whole script and may hold several directives; rows lists each item expected
    // from it, in order.
    struct Case {
        const char* text;
        std::vector<std::string> rows;
    };
    // Directives give minimum, maximum, default, but rows print default, minimum, maximum:
    // "0,100,50" becomes "50,0,100". A numbered directive is its own key, such as "track0", while
    // "--track@gain" gets "@local gain". In "A=3,B=2,C=3,bad,D=4" the second 3 is dropped because
    // that value is taken, and "bad", having no "=", ends the list, so D is lost.
    const Case cases[] = {
        {"--track0:Size,0,100,50",
         {"Effect::EffectItemNumber 1 track0 [Size] 50,0,100 step 0.1 slider 1 text "}},
        {"--track@gain:Size,0,100,50",
         {"Effect::EffectItemNumber 1 @local gain [Size] 50,0,100 step 0.1 slider 1 text "}},
        {"--track1:Speed, -10 , 10,1.5,0.01,px per s,0.5",
         {"Effect::EffectItemNumber 1 track1 [Speed] 1.5,-10,10 step 0.01 slider 0.5 text px per s"}},
        // A tab ends its field and empties every later one.
        {"--track0:Size\t,0,100,50", {"Effect::EffectItemNumber 1 track0 [Size] 0,0,0 step 0.1 slider 1 text "}},
        {"--color:ff0000", {"Effect::EffectItemColor 10 @local color [色] ff0000"}},
        {"--color@fill:Fill,nil", {"Effect::EffectItemColor 16 @local fill [Fill] unset"}},
        {"--color@c:Line,0x00ff80", {"Effect::EffectItemColor 10 @local c [Line] 00ff80"}},
        {"--check@on:On,true", {"Effect::EffectItemCheck 5 @local on [On] on row"}},
        {"--check@off:Off,false", {"Effect::EffectItemCheck 5 @local off [Off] off row"}},
        {"--check@n:Count,1", {"Effect::EffectItemCheckInteger 103 @local n [Count] on row"}},
        {"--check0:Show,1", {"Effect::EffectItemCheck 5 check0 [Show] on row"}},
        {"--check0:Show", {"Effect::EffectItemCheck 5 check0 [Show] off row"}},
        {"--checksection@part:Part,true", {"Effect::EffectItemCheckSection 24 @local part [Part] on"}},
        {"--file@f:", {"Effect::EffectItemFile 9 @local f [ファイル] ''"}},
        {"--file@f:Image", {"Effect::EffectItemFile 9 @local f [Image] ''"}},
        {"--folder@d:Dir", {"Effect::EffectItemFolder 23 @local d [Dir] ''"}},
        {"--figure@g:Shape,円", {"Effect::EffectItemFigureSelect 19 @local g [Shape] 1 円"}},
        {"--figure@g:Shape,my.svg", {"Effect::EffectItemFigureSelect 19 @local g [Shape] -1 my.svg"}},
        // Values end at ";", so commas stay inside.
        {"--value@pts:Points,{1,2,3}", {"Effect::EffectItemString 102 @local pts [Points] '1,2,3'"}},
        {"--value@s:Name,\"a,b\";rest", {"Effect::EffectItemString 8 @local s [Name] 'a,b'"}},
        {"--value@e:Expr,math.pi", {"Effect::EffectItemString 100 @local e [Expr] 'math.pi'"}},
        {"--text@t:Text,one\\ntwo", {"Effect::EffectItemText 7 @local t [Text] 'one\ntwo'"}},
        {"--string@s:Str,a\\nb", {"Effect::EffectItemString 101 @local s [Str] 'a\nb'"}},
        // 5 is no entry: the smallest number is the default.
        {"--select@m:Mode=5,A=0,B=1", {"Effect::EffectItemSelect 11 @local m [Mode] 0 {A=0;B=1;}"}},
        {"--select@m:Mode=2,A=3,B=2,C=3,bad,D=4", {"Effect::EffectItemSelect 11 @local m [Mode] 2 {B=2;A=3;}"}},
        // Bytes that are no UTF-8 read as U+FFFD, in labels as in every other field.
        {"--select@m:Mode\xe3,A\xe3\x81=0", {"Effect::EffectItemSelect 11 @local m [Mode\xef\xbf\xbd] 0 {A\xef\xbf\xbd=0;}"}},
        {"--dialog:Size,local s=10;Show/chk,c=1;Col/col,k=\"00ff00\";Fig/fig,f=\"円\";",
         {"Effect::EffectItemString 100 s [Size] '10'", "Effect::EffectItemCheckInteger 103 @c [Show] on row",
          "Effect::EffectItemColor 10 @k [Col] 00ff00", "Effect::EffectItemFigureSelect 19 @f [Fig] 1 円"}},
        {"--param:a=1;b=\"x\";", {"Effect::EffectItemString 100 a [a] '1'", "Effect::EffectItemString 8 b [b] 'x'"}},
        {"--data:16\n--data@buf:8\n--data@none:0",
         {"Effect::EffectItemData 21 data.data [data.data] 16", "Effect::EffectItemData 21 data.buf [data.buf] 8"}},
        {"--group:Look,false\n--separator:Line\n--separator:Line",
         {"Effect::EffectItemGroupLabel 203 group.0Look [Look]  hidden novalue",
          "Effect::EffectItemSeparator 204 separator.1Line [Line]  novalue",
          "Effect::EffectItemSeparator 204 separator.2Line [Line]  novalue"}},
        {"--track@x:X,0,10,1\n--track@y:Y,0,10,2\n--trackgroup@x,y:XY",
         {"Effect::EffectItemNumber 1 @local x [X] 1,0,10 step 0.1 slider 1 text ",
          "Effect::EffectItemNumber 1 @local y [Y] 2,0,10 step 0.1 slider 1 text ",
          "Effect::EffectItemNumberGroup 201 x,y [XY] X;Y;"}},
        // Only x exists: no group and no warning.
        {"--track@x:X,0,10,1\n--trackgroup@x,y:XY",
         {"Effect::EffectItemNumber 1 @local x [X] 1,0,10 step 0.1 slider 1 text "}},
        // Block comments hide directives; indented ones are comments; one after code is read.
        {"--[[\n--track0:Hidden,0,1,0\n]]\n --track1:Indent,0,1,0\n\t--track1:Tab,0,1,0\nx=1\r\n--track2:Late,0,1,0",
         {"Effect::EffectItemNumber 1 track2 [Late] 0,0,1 step 0.1 slider 1 text "}},
        {"--[[ one line ]]\r--track0:After,0,1,0",
         {"Effect::EffectItemNumber 1 track0 [After] 0,0,1 step 0.1 slider 1 text "}},
        // A default outside the range is clamped as a loaded value is; an inverted range keeps its minimum.
        {"--track0:Size,0,100,150", {"Effect::EffectItemNumber 1 track0 [Size] 100,0,100 step 0.1 slider 1 text "}},
        {"--track0:Size,10,20,-5", {"Effect::EffectItemNumber 1 track0 [Size] 10,10,20 step 0.1 slider 1 text "}},
        {"--track0:Size,20,10,15", {"Effect::EffectItemNumber 1 track0 [Size] 20,20,10 step 0.1 slider 1 text "}},
    };
    for (const Case& c : cases) {
        const auto effect = parse(c.text);
        EXPECT_EQ(rows(*effect), c.rows) << c.text;
        // The map holds one item per key and the list holds them all, so equal sizes show that no
        // item was lost to a key already in use.
        EXPECT_EQ(effect->scriptItems.size(), effect->items.size()) << c.text;
    }
    // The log is not cleared between the cases, so this one check covers the whole table: a scan
    // that stopped in any case would have left its warning here.
    EXPECT_FALSE(log.contains("WARN"));
    EXPECT_TRUE(errors.empty());
}

TEST_F(ScriptParamsTest, TheOtherDirectivesSetTheScriptsProperties)
{
    // Starts with another text so that the check below proves the directive replaced it.
    std::wstring label = L"Sub";
    auto effect = parse("--label:My Label\n--information:About it\n--filter\n--script:lua\n", &label, nullptr);
    EXPECT_EQ(label, L"My Label");
    EXPECT_EQ(effect->getScriptResource()->information, L"About it");
    EXPECT_TRUE(effect->filterObject);
    // Exactly one request: a "--script" that succeeds takes the place of the default request
    // instead of coming before it.
    EXPECT_EQ(enginesAsked, std::vector<std::string>{"lua"});
    // The flag follows the caller's tag, not the directive. With "--script:lua" it stays false,
    // and with "lua" passed to loadScript below it is true, although the same engine is asked for.
    EXPECT_FALSE(effect->getScriptResource()->lua);

    // No label target: the user's label stands. The caller's tag picks the engine.
    enginesAsked.clear();
    effect = parse("--label:Ignored\n", nullptr, "lua");
    EXPECT_TRUE(effect->getScriptResource()->lua);
    EXPECT_EQ(enginesAsked, std::vector<std::string>{"lua"});

    // "--filter" only marks filters.
    auto input = std::make_shared<Effect::ScriptInput>(L"obj");
    input->loadScript({L"obj", "--filter\n"}, L"", nullptr, nullptr);
    EXPECT_FALSE(input->filterObject);
}

TEST_F(ScriptParamsTest, ABadLineStopsTheScanAndKeepsEarlierItems)
{
    // kept is the number of items left after loading, engines the tags asked for in order, and
    // shown the number of messages given to the user.
    struct Case {
        const char* text;
        std::size_t kept;
        std::vector<std::string> engines;
        std::size_t shown;
    };
    // In the first case track0 is made, the empty colour value stops the scan and track1 is never
    // read, so one item is kept. "--check0:Show,true" stops because the numbered form wants a
    // number, while "--check@a:A,true" takes the word. Four names are too many for a track group,
    // but the four tracks made before it stay.
    const Case cases[] = {
        {"--track0:A,0,1,0\n--color:Fill,\n--track1:B,0,1,0", 1, {"(default)"}, 0},
        {"--check@a:A,true\n--check0:Show,true\n--track1:B,0,1,0", 1, {"(default)"}, 0},
        {"--track0:A,x,1,0\n--track1:B,0,1,0", 0, {"(default)"}, 0},
        {"--track0:A,0,1,0\n--data:2000\n--track1:B,0,1,0", 1, {"(default)"}, 0},
        {"--track0:A,0,1,0\n--select@s:S=99999999999,A=1", 1, {"(default)"}, 0},
        // A choice of nothing: no value of it could be saved. The ten bytes of the last
        // one name no entry either.
        {"--track0:A,0,1,0\n--select@s:S\n--track1:B,0,1,0", 1, {"(default)"}, 0},
        {"--track0:A,0,1,0\n--select@s:S,bad,A=1\n--track1:B,0,1,0", 1, {"(default)"}, 0},
        {"--select:\xe3", 0, {"(default)"}, 0},
        // The engine step still runs after a bad "--script".
        {"--track0:A,0,1,0\n--script:nope\n--track1:B,0,1,0", 1, {"nope", "(default)"}, 0},
        {"--track@a:A,0,1,0\n--track@b:B,0,1,0\n--track@c:C,0,1,0\n--track@d:D,0,1,0\n--trackgroup@a,b,c,d:G\n", 4,
         {"(default)"}, 0},
        // The version message comes after a whole scan only.
        {"--require:9999999\n--track0:A,0,1,0", 1, {"(default)"}, 1},
        {"--require:2001000\n", 0, {"(default)"}, 0},
        {"--require:abc\n--require:9999999\n", 0, {"(default)"}, 0},
    };
    for (const Case& c : cases) {
        // All three records are shared by the whole test; without clearing them, each case would
        // also count the requests, messages and warnings of those before it.
        log.lines.clear();
        enginesAsked.clear();
        errors.clear();
        const auto effect = parse(c.text);
        EXPECT_EQ(effect->items.size(), c.kept) << c.text;
        EXPECT_EQ(enginesAsked, c.engines) << c.text;
        EXPECT_EQ(errors.size(), c.shown) << c.text;
        const auto warnings = log.texts();
        long stops = 0;
        for (const std::string& line : warnings) {
            // Only the first line of the warning is matched; the reason and the place follow after
            // the line break and differ from case to case. They are checked in the next test.
            const char* stop = "WARN|Effect::ScriptEffect::makeScriptParams|script params load faild [Blur@fx]\n";
            // The comparison adds 1 for a matching line and 0 for any other.
            stops += line.rfind(stop, 0) == 0;
        }
        // One stop is expected in each case except two kinds: those that show the version message,
        // which needs a whole scan, and the "2001000" case, which is scanned to its end and shows
        // nothing. "--require:abc" shows nothing either but does stop, so its later
        // "--require:9999999" is not reached.
        EXPECT_EQ(stops, c.shown == 0 && std::string(c.text).find("2001000") == std::string::npos ? 1 : 0) << c.text;
    }
    errors.clear();
    parse("--information:Info\n--require:9999999\n");
    ASSERT_EQ(errors.size(), 1u);
    // The message ends with the script's name and its "--information:" text, so that text must
    // already be stored when the message is made.
    EXPECT_EQ(errors[0], "スクリプトはこの本体バージョンをサポートしていません\n\n[Script]\nBlur@fx\nInfo");

    // An unknown tag of the caller reaches the caller.
    auto effect = std::make_shared<Effect::ScriptFilter>(L"x");
    // The same tag in a "--script" line only stops the scan with a warning, as the table above
    // shows. Given by the caller, it must not be swallowed.
    EXPECT_THROW(effect->loadScript({L"x", "-- none\n"}, L"", nullptr, "nope"), std::runtime_error);
}

// A stopped scan keeps its reason and names where it stopped after it: the file as script
// errors name it, the line counted as Lua counts it (also across a skipped block and with CR
// or CR LF line ends), and the field that is no number with its text.
TEST_F(ScriptParamsTest, AStoppedScanNamesTheFileTheLineAndTheField)
{
    const struct {
        const wchar_t* path;
        const char* text;
        const char* reason;
    } cases[] = {
        {L"/s/@fx.anm2", "-- Blur\n--track0:Size,a,100,50",
         "invalid stod argument\n[@fx.anm2 @Blur]:2: field MIN \"a\""},
        {L"/s/Blur@fx.anm2", "--track0:Size,0,100,50\r\n\r\n--color@c:Fill,zz",
         "invalid stoi argument\n[Blur@fx.anm2]:3: field VALUE \"zz\""},
        {L"/s/@fx.anm2", "--[[\n--track0:A,x\n]]\r--check0:Show,true",
         "invalid stoi argument\n[@fx.anm2 @Blur]:4: field DEFAULT \"true\""},
        {L"/s/@fx.anm2", "--select@s:S=99999999999,A=1",
         "stoi argument out of range\n[@fx.anm2 @Blur]:1: field DEFAULT \"99999999999\""},
        {L"/s/@fx.anm2", "--track0:A,0,1,0,1,px,s", "invalid stod argument\n[@fx.anm2 @Blur]:1: field SCALE \"s\""},
        {L"/s/@fx.anm2", "--require:abc", "invalid stoi argument\n[@fx.anm2 @Blur]:1: field VERSION \"abc\""},
        {L"/s/@fx.anm2", "--track@a:A,0,1,0\n--track@b:B,0,1,0\n--track@c:C,0,1,0\n--track@d:D,0,1,0\n"
                         "--trackgroup@a,b,c,d:G",
         "invalid track item name\n\n[Place]\nEffect::ScriptEffect::createTrackGroupItem()\n[@fx.anm2 @Blur]:5"},
        {L"", "\n\n--data:x", "invalid stoi argument\n[Blur@fx]:3: field SIZE \"x\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        log.lines.clear();
        parse(c.text, nullptr, nullptr, c.path);
        // Comparing the whole list also proves that a stopped scan warns once, not again for the
        // lines after it.
        EXPECT_EQ(warned(), std::vector<std::string>{"WARN|Effect::ScriptEffect::makeScriptParams|script params load "
                                                     "faild [Blur@fx]\n" + std::string(c.reason)});
    }
}

// A label is the name a value is saved under: one the project writer refuses, or
// a second item under one label or one key, stops the scan at its line with the
// reason, and what was made saves and reads back.
TEST_F(ScriptParamsTest, LabelsAProjectCannotSaveOrTellApartStopTheScan)
{
    struct Case {
        const char* text;
        std::size_t kept;
        const char* reason;  // and where the scan stopped; null: no warning
    };
    // In the first case track0 is made, "a=b" is refused and track2 is not reached, so one item is
    // kept. A stop can fall within a line: "--param:a=1;a=2;" keeps the first a. Default labels
    // count too: "--color:ff0000" is labelled 色, so the dialog entry of that name is a duplicate.
    // Data labels are checked with their "data." prefix.
    const Case cases[] = {
        {"--track0:A,0,1,0\n--track1:a=b,0,1,0\n--track2:C,0,1,0", 1, "invalid script param label [a=b]\n[Blur@fx]:2"},
        {"--dialog:x=y/chk,c=1;", 0, "invalid script param label [x=y]\n[Blur@fx]:1"},
        {"--data@a=b:4", 0, "invalid script param label [data.a=b]\n[Blur@fx]:1"},
        {"--track0:X,0,1,0\n--track1:X,0,1,0", 1, "duplicate script param label [X]\n[Blur@fx]:2"},
        {"--color:ff0000\n--dialog:色/col,c=\"00ff00\";", 1, "duplicate script param label [色]\n[Blur@fx]:2"},
        {"--value@v:V,1\n--check@c:V,true", 1, "duplicate script param label [V]\n[Blur@fx]:2"},
        {"--track0:A,0,1,0\n--track0:B,0,1,0", 1, "duplicate script param key [track0]\n[Blur@fx]:2"},
        {"--param:a=1;a=2;", 1, "duplicate script param key [a]\n[Blur@fx]:1"},
        // Group labels and separators save no value: theirs may repeat another label.
        {"--group:G\n--separator:G\n--track0:G,0,1,0\n--group:G", 4, nullptr},
    };
    const auto path = std::filesystem::path(std::getenv("QV_TEST_TMP")) / "labels.section";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        log.lines.clear();
        const auto effect = parse(c.text);
        EXPECT_EQ(effect->items.size(), c.kept);
        if (c.reason != nullptr) {
            EXPECT_EQ(warned(), std::vector<std::string>{"WARN|Effect::ScriptEffect::makeScriptParams|script params "
                                                         "load faild [Blur@fx]\n" + std::string(c.reason)});
        } else {
            EXPECT_TRUE(warned().empty());
        }
        System::IniFile::Save writer(path.wstring());
        // What the scan kept has passed the label check, so writing it must not throw, even when
        // the scan stopped early or kept nothing.
        EXPECT_NO_THROW(effect->saveIniSectionParameter(writer));
        writer.finish();
    }
}

TEST_F(ScriptParamsTest, CopiesCloneTheTemplateAndShareTheResource)
{
    // Covers nearly every kind of item, so that cloning is tried for each, including the nil
    // colour, a figure that is not in the list, an expression and a group that refers to other
    // items.
    const std::string header =
        "--track0:Size,0,100,50,1,px,0.5\n--track@x:X,0,10,1\n--track@y:Y,0,10,2\n--trackgroup@x,y:XY\n"
        "--check0:Show,1\n--check@n:N,1\n--checksection@p:P,true\n--color@c:C,ff8000\n--color@u:U,nil\n"
        "--file@f:F\n--folder@d:D\n--figure@g:G,円\n--figure@h:H,my.svg\n--value@v:V,{1,2}\n--text@t:T,a\\nb\n"
        "--string@s:S,str\n--param:e=1+2;\n--select@m:M=1,A=0,B=1\n--data@b:4\n--group:G,false\n--separator:L\n";
    const auto prototype = parse(header);
    // A stopped scan would leave fewer items, and the comparisons below would still pass while
    // testing less.
    ASSERT_FALSE(log.contains("WARN"));
    auto first = std::static_pointer_cast<Effect::ScriptFilter>(prototype->create());
    // create() gives the copy and shareResource() then fills it from the prototype; the items are
    // compared only after both steps.
    first->shareResource(*prototype);
    auto second = std::static_pointer_cast<Effect::ScriptFilter>(prototype->create());
    second->shareResource(*prototype);

    EXPECT_EQ(rows(*first), rows(*prototype));
    EXPECT_EQ(first->getScriptResource(), prototype->getScriptResource());
    EXPECT_EQ(first->getScriptResource(), second->getScriptResource());

    // Own items: a value written in one copy stays there.
    EffectItem::to<Effect::EffectItemCheck>(*first->scriptItems.at("check0")).value = false;
    // "check0" was on through "Show,1" and is now off in the first copy alone, so its row must
    // differ from the second copy's while the second still equals the prototype.
    EXPECT_NE(rows(*first), rows(*second));
    EXPECT_EQ(rows(*second), rows(*prototype));
    for (const auto& [key, item] : first->scriptItems) {
        // Equal rows cannot show this: an item shared between copy and prototype would print the
        // same text, and a value set in one effect would then change the other.
        EXPECT_NE(item.get(), prototype->scriptItems.at(key).get()) << key;
    }
    // A nil colour starts unset; the group links the copy's tracks.
    EXPECT_TRUE(EffectItem::to<Effect::EffectItemColor>(*first->scriptItems.at("@local u")).unset);
    const auto& group = EffectItem::to<Effect::EffectItemNumberGroup>(*first->scriptItems.at("x,y"));
    ASSERT_EQ(group.members.size(), 2u);
    // The members must be the copy's own tracks. If they still pointed at the prototype's, the
    // rows would look the same, but the group would act on another effect's values.
    EXPECT_EQ(group.members[0], first->scriptItems.at("@local x").get());
    EXPECT_EQ(group.members[1], first->scriptItems.at("@local y").get());
    // Selects share the one list.
    EXPECT_EQ(EffectItem::to<Effect::EffectItemSelect>(*first->scriptItems.at("@local m")).list,
              EffectItem::to<Effect::EffectItemSelect>(*prototype->scriptItems.at("@local m")).list);

    // A reload changes the text of every holder, not their items.
    first->reloadScript({L"Blur@fx", "-- new\n--track2:Z,0,1,0"});
    // The second copy sees the new text because both hold the same resource object. Its items were
    // cloned earlier, so the new "--track2" line adds none.
    EXPECT_EQ(second->getScriptResource()->text, "-- new\n--track2:Z,0,1,0");
    EXPECT_EQ(second->scriptItems.count("track2"), 0u);
}

TEST_F(ScriptParamsTest, ACopyRefusesTemplatesItCannotClone)
{
    struct Case {
        std::uint8_t code;
        const char* message;
    };
    // Button is a code that cannot be cloned at all. Number can be, but the item here is an
    // EffectItemString, so the code does not fit the object.
    const Case cases[] = {
        {Effect::EffectItemType::Button, "not implement."},
        {Effect::EffectItemType::Number, "invalid effect item type."},
    };
    for (const Case& c : cases) {
        const auto prototype = parse("--value@v:V,1\n");
        // Only the code is changed; the object keeps its class. This gives a mismatch that parsing
        // a directive would not produce.
        prototype->scriptItems.at("@local v")->typeCode = c.code;
        // create() stands outside the try block because the refusal is expected from
        // shareResource(), where the items are cloned.
        auto copy = prototype->create();
        try {
            copy->shareResource(*prototype);
            ADD_FAILURE() << c.message;
        } catch (const std::exception& e) {
            // Searches for the message instead of comparing all of it, since what() may carry more
            // text, such as the place of the error.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(ScriptParamsTest, ValueListsReadAndWriteTheirTableItems)
{
    const auto effect = parse("--value@pts:P,{10,20,30,40}\n--value@bad:B,{1,2,x,4}\n--value@none:N,{}\n"
                              "--value@code:C,10\n--param:direct={5, 6};\n");
    struct Case {
        const char* name;
        std::vector<float> values;
    };
    // Reading stops at the first part that is no number, so "{1,2,x,4}" gives 1 and 2. A plain
    // expression such as "10" is no table and gives an empty list, as does an unknown name. "pts"
    // is found under the key "@local pts" and "direct" under its bare key, so callers pass the
    // script's own name for both.
    const Case cases[] = {
        {"pts", {10, 20, 30, 40}}, {"bad", {1, 2}}, {"none", {}}, {"code", {}}, {"direct", {5, 6}}, {"missing", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(effect->readValueList(c.name), c.values) << c.name;
    }
    // Each value is written with two decimals, so 10.5 becomes "10.50" and 20 becomes "20.00". The
    // braces are not written back: the item holds only what stands between them.
    effect->writeValueList("pts", {10.5f, 20, 30, 40});
    EXPECT_EQ(EffectItem::to<Effect::EffectItemString>(*effect->scriptItems.at("@local pts")).value,
              L"10.50,20.00,30.00,40.00");
    // The extra parentheses keep the commas within the braces from being taken as further macro
    // arguments.
    EXPECT_EQ(effect->readValueList("pts"), (std::vector<float>{10.5f, 20, 30, 40}));
    // Expressions are left alone.
    effect->writeValueList("code", {1});
    EXPECT_EQ(EffectItem::to<Effect::EffectItemString>(*effect->scriptItems.at("@local code")).value, L"10");
}

TEST_F(ScriptParamsTest, TrackItemsAndGroupMembersAreFoundByName)
{
    // w is a value among the tracks and q, used below, is not defined at all, so the lists can
    // name both an item of the wrong kind and a missing one.
    const auto effect = parse("--track0:A,0,1,0\n--track@x:X,0,1,0\n--track@y:Y,0,1,0\n--check0:C,0\n"
                              "--value@w:W,1\n--track@z:Z,0,1,0\n");
    EXPECT_EQ(effect->findTrackItem(0), effect->scriptItems.at("track0").get());
    EXPECT_EQ(effect->findTrackItem(1), nullptr);
    struct Case {
        const char* list;
        std::vector<std::string> keys;
    };
    // A name that is no track, like w or q, empties the whole result, and so does a single name.
    // An empty name or a tab only ends the list: "x,y,,z" and "x,y\tz" both give x and y, without
    // z.
    const Case cases[] = {
        {"x,y", {"@local x", "@local y"}},
        {" x , y ,z", {"@local x", "@local y", "@local z"}},
        {"x,w,z", {}},
        {"x", {}},
        {"x,y,,z", {"@local x", "@local y"}},
        {"x,y\tz", {"@local x", "@local y"}},
        {"x,q,y", {}},
    };
    for (const Case& c : cases) {
        std::vector<EffectItem*> expected;
        for (const std::string& key : c.keys) {
            expected.push_back(effect->scriptItems.at(key).get());
        }
        const auto found = effect->findTrackGroupMembers(c.list);
        // Copied into plain EffectItem pointers so that both sides have one type. Addresses are
        // compared in order, so the members must come as the list names them.
        EXPECT_EQ(std::vector<EffectItem*>(found.begin(), found.end()), expected) << c.list;
    }
}

TEST_F(ScriptParamsTest, ADroppedFileFillsTheFirstFileItem)
{
    std::vector<std::string> tips;
    hooks->showToolTip = [&tips](const std::wstring& text) { tips.push_back(System::wideToUtf8(text)); };
    // The folder comes first to show that a drop passes over it, and there are two file items to
    // show that only the first is filled.
    const auto effect = parse("--folder@d:D\n--file@a:A\n--file@b:B\n");
    Effect::EffectEvent event;
    std::wstring path = L"/media/clip.png";
    event.kind = 2;
    // The event holds a pointer to path, not a copy, so path has to outlive each use of the event,
    // including those on the other effect below.
    event.argument.pointer = &path;
    EXPECT_TRUE(effect->acceptsFileExtension(event, {path}));
    EXPECT_TRUE(effect->onEffectEvent(event));
    EXPECT_EQ(EffectItem::to<Effect::EffectItemFile>(*effect->scriptItems.at("@local a")).path, path);
    EXPECT_EQ(EffectItem::to<Effect::EffectItemFile>(*effect->scriptItems.at("@local b")).path, L"");

    // Resting on a file or folder row shows its path; other rows show nothing.
    auto& folder = EffectItem::to<Effect::EffectItemFolder>(*effect->scriptItems.at("@local d"));
    folder.path = L"/media/folder";
    // The elements of a braced list in a for loop must have one type, so the folder reference is
    // turned into an EffectItem pointer like its neighbour.
    for (EffectItem* item : {effect->scriptItems.at("@local a").get(), static_cast<EffectItem*>(&folder)}) {
        Effect::EffectEvent hover;
        hover.kind = 100;
        hover.argument.pointer = item;
        EXPECT_TRUE(effect->onEffectEvent(hover));
    }
    EXPECT_EQ(tips, (std::vector<std::string>{"/media/clip.png", "/media/folder"}));
    Effect::EffectEvent other;
    other.kind = 1;
    EXPECT_FALSE(effect->onEffectEvent(other));

    // An effect without a file item refuses the same drop event that was accepted above, and
    // resting on its track row is not handled either.
    const auto none = parse("--track0:A,0,1,0\n");
    EXPECT_FALSE(none->acceptsFileExtension(event, {path}));
    EXPECT_FALSE(none->onEffectEvent(event));
    Effect::EffectEvent hover;
    hover.kind = 100;
    hover.argument.pointer = none->scriptItems.at("track0").get();
    EXPECT_FALSE(none->onEffectEvent(hover));
    // Still the two tips from before: the refused hover did not reach the hook.
    EXPECT_EQ(tips.size(), 2u);
}

// Without the earlier picture, or with a pre-input buffer of another kind, both scene
// changes warn and leave the frame alone; the script is not run.
TEST_F(ScriptParamsTest, SceneChangesWithoutTheEarlierPictureWarn)
{
    // Derives from the accepted base, so it can be stored as a pre-input buffer, but it is a type
    // of this test alone and cannot be the one that either scene change looks for.
    struct OtherBuffer : Render::PreInputBuffer {};
    Effect::SceneChangeScript script(L"scn");
    Effect::SceneChange builtin;
    bool ran = false;
    // Only notes that it was called. The flag is checked once after the loop and so covers all the
    // cases.
    hooks->runSceneChangeScript = [&](Effect::EffectBase&, Render::RenderVideoTargetObject&,
                                      std::unique_ptr<Media::ResourceBuffer>, float,
                                      const std::string&) { ran = true; };
    struct Case {
        Effect::EffectBase* effect;
        bool other;
        const char* line;
    };
    const Case cases[] = {
        {&script, false, "WARN|Effect::SceneChangeScript::controlVideo|no before frame buffer"},
        {&script, true, "WARN|Effect::SceneChangeScript::controlVideo|invalid before frame buffer"},
        {&builtin, false, "WARN|Effect::SceneChange::controlVideo|no before frame buffer"},
        {&builtin, true, "WARN|Effect::SceneChange::controlVideo|invalid before frame buffer"},
    };
    for (const Case& c : cases) {
        // A new context for each case, so a buffer set for one is not left over for the next,
        // which may expect none.
        Render::RenderVideoTargetObject context;
        context.object = std::make_shared<Edit::Object>(1, 0, 10);
        if (c.other) {
            context.preInputBuffer = std::make_shared<OtherBuffer>();
        }
        // Cleared after the set-up, so the comparison below sees only what controlVideo logs.
        log.lines.clear();
        EXPECT_NO_THROW(c.effect->controlVideo(context)) << c.line;
        EXPECT_EQ(log.texts(), std::vector<std::string>{c.line});
    }
    EXPECT_FALSE(ran);
}

// A failing camera script is logged and the camera's set-up goes on.
TEST_F(ScriptParamsTest, CameraScriptFailureIsLoggedAndTheFrameGoesOn)
{
    Render::RenderVideoTargetObject context;
    Effect::CameraScript camera(L"cam");
    // The return type is written out because the body only throws: left to deduction it would be
    // void, and the lambda would not fit the hook.
    hooks->runEffectScript = [](Effect::EffectBase&, Render::RenderVideoTargetObject&,
                                std::unique_ptr<Media::ResourceBuffer>, const std::string&)
        -> std::unique_ptr<Media::ResourceBuffer> { throw std::runtime_error("attempt to call a nil value"); };
    log.lines.clear();
    // The exception has to be caught inside preInputVideo; one that got out would end the set-up
    // that is meant to go on. The text of the exception then follows "script exception: " in the
    // log.
    EXPECT_NO_THROW(camera.preInputVideo(context));
    EXPECT_EQ(log.texts(), (std::vector<std::string>{
                               "WARN|Effect::CameraScript::preInputVideo|script exception: attempt to call a nil value"}));
}

}  // namespace
