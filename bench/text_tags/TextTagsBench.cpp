// The measuring pass of a 10,000-character text with a colour, position or spacing tag every
// 10 characters and a size tag every 100. Baseline in the same run: the same text with its tags
// removed. Goal: at most 1.5 x the baseline.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/Timing.h"
#include "core/SettingService.h"
#include "core/Singleton.h"
#include "media/Direct2DService.h"
#include "media/Direct3DService.h"
#include "media/TextDraw.h"
#include "media/resource/ResourceService.h"

namespace {

using Clock = Bench::Clock;
using Bench::median;
constexpr int kWarmUp = 3;
constexpr int kRuns = 21;

// Ten characters of Japanese and Latin text, a line feed every 500 characters.
void texts(std::u16string& tagged, std::u16string& plain)
{
    const std::u16string piece = u"日本語のtext文字列";
    static const char16_t* const tags[] = {u"<#ff8000>", u"<p+0,+1>", u"<gw1>", u"<#>", u"<p>", u"<gw>"};
    for (int i = 0; i < 1000; ++i) {
        if (i % 10 == 0) {
            tagged += i % 20 == 0 ? u"<s*1.05>" : u"<s>";
        }
        tagged += tags[i % 6];
        tagged += piece;
        plain += piece;
        if (i % 50 == 49) {
            tagged += u'\n';
            plain += u'\n';
        }
    }
}

double measure(const std::u16string& text, const std::u16string& font)
{
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const Media::TextDecoration& d = Media::textDecoration(3);
    const Clock::time_point start = Clock::now();
    Media::TextDraw draw(text.c_str(), font.c_str(), 48.0f, d.borderRatio, d.shadowFactor, d.roundStroke, false,
                         false, false, 0.0f, 0.0f, 0.0f, 0.0, 0.0, white, black);
    draw.layout(nullptr);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main()
{
    System::Singleton<Setting::SettingService> settings;
    System::Singleton<Media::Direct3DService> direct3D;
    System::Singleton<Resource::ResourceService> resources;
    System::Singleton<Media::Direct2DService> direct2D;
    const std::u16string font = u"Noto Sans CJK JP";
    std::u16string tagged;
    std::u16string plain;
    texts(tagged, plain);
    std::vector<double> ours;
    std::vector<double> base;
    for (int i = 0; i < kWarmUp + kRuns; ++i) {
        const double a = measure(tagged, font);
        const double b = measure(plain, font);
        if (i >= kWarmUp) {
            ours.push_back(a);
            base.push_back(b);
        }
    }
    const double tags = median(ours);
    const double none = median(base);
    const double ratio = tags / none;
    std::printf("measuring pass of 10,000 characters, a tag every 10, a size tag every 100\n");
    std::printf("  with tags: %.2f ms; tags removed: %.2f ms\n", tags * 1e3, none * 1e3);
    std::printf("  %.2f x the baseline (goal: at most 1.5) %s\n", ratio, ratio <= 1.5 ? "met" : "MISSED");

    // Tags that never match before one far closing sign: each is read up to the next comma or
    // closing sign once, not once per tag. Informative: 100,000 characters of "<#".
    std::u16string pathological;
    while (pathological.size() < 100000) {
        pathological += u"<#";
    }
    pathological += u'>';
    const std::u16string same(pathological.size(), u'a');
    std::vector<double> slow;
    std::vector<double> flat;
    for (int i = 0; i < 5; ++i) {
        slow.push_back(measure(pathological, font));
        flat.push_back(measure(same, font));
    }
    std::printf("100,000 characters of unmatched tags before one closing sign: %.2f ms; as plain text: %.2f ms\n",
                median(slow) * 1e3, median(flat) * 1e3);
    return 0;
}
