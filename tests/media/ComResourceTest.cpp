/*
 * Pins down how a holder creates its shared object on demand. The generator writes into a slot,
 * createResource hands out the raw pointer, and later calls reuse it. The tests also cover a
 * missing generator, one that yields null and one that throws.
 */
#include "media/ComResource.h"
#include "platform/draw/StrokeStyle.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using Platform::Draw::StrokeStyle;
using Platform::Draw::StrokeStyleProperties;

TEST(ComResource, GeneratorRunsOnceAndTheSamePointerComesBack)
{
    int runs = 0;
    Media::ComResource<StrokeStyle> holder([&](std::shared_ptr<StrokeStyle>* slot) {
        ++runs;
        *slot = std::make_shared<StrokeStyle>(StrokeStyleProperties{}, std::vector<float>{});
    });
    StrokeStyle* first = holder.createResource();
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(holder.createResource(), first);
    // The count also catches a second run that happened to leave the same address behind.
    EXPECT_EQ(runs, 1);
}

TEST(ComResource, WithoutGeneratorRaisesNamingTheInstantiation)
{
    Media::ComResource<StrokeStyle> holder;
    try {
        holder.createResource();
        // FAIL records the failure and returns from the test, so a call that does not throw never
        // reaches the checks below.
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("resource generator not set."), std::string::npos);
        // The expected text has the word class before the type's name; a name printed without it
        // fails.
        EXPECT_NE(text.find("Media::ComResource<class Platform::Draw::StrokeStyle>::createResource"), std::string::npos);
    }
    // A ready pointer stored into it is handed out.
    holder.reset(std::make_shared<StrokeStyle>(StrokeStyleProperties{}, std::vector<float>{}));
    // There is still no generator, so the stored pointer has to be looked at before the generator
    // is missed.
    EXPECT_EQ(holder.createResource(), holder.get());
}

TEST(ComResource, NullResultIsRetriedAndUnaskedHolderRunsNothing)
{
    int runs = 0;
    {
        // The inner scope ends the holder as well, so neither construction nor destruction may run
        // the generator.
        Media::ComResource<StrokeStyle> unasked([&](std::shared_ptr<StrokeStyle>*) { ++runs; });
    }
    EXPECT_EQ(runs, 0);
    Media::ComResource<StrokeStyle> empty([&](std::shared_ptr<StrokeStyle>*) { ++runs; });
    EXPECT_EQ(empty.createResource(), nullptr);
    EXPECT_EQ(empty.createResource(), nullptr);
    EXPECT_EQ(runs, 2);
}

TEST(ComResource, ThrowingGeneratorLeavesTheHolderEmpty)
{
    bool fail = true;
    // The flag is captured by reference, so clearing it below lets the same generator succeed on
    // the retry.
    Media::ComResource<StrokeStyle> holder([&](std::shared_ptr<StrokeStyle>* slot) {
        if (fail) {
            throw std::runtime_error("made nothing");
        }
        *slot = std::make_shared<StrokeStyle>(StrokeStyleProperties{}, std::vector<float>{});
    });
    EXPECT_THROW(holder.createResource(), std::runtime_error);
    EXPECT_EQ(holder.get(), nullptr);
    fail = false;
    EXPECT_NE(holder.createResource(), nullptr);
}

}  // namespace
