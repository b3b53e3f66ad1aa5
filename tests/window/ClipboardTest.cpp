/*
 * Checks text and picture exchange through the clipboard, along with the log lines and error boxes
 * of failed calls. The first test needs a process without an application; the others create one
 * through ensureApplication, and it then stays until the process ends. The variable
 * QV_CLIPBOARD_X11 picks the run: unset, the tests read the clipboard back themselves; set,
 * another program pastes from it and those tests are skipped.
 */
#include "window/Clipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/Log.h"
#include "core/LogCapture.h"
#include "media/ImageBuffer.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/MessageBox.h"

namespace {

// Error boxes are recorded instead of shown.
class BoxRecorder {
public:
    BoxRecorder()
    {
        // The sink keeps a pointer to this recorder and answers 1 at once, so a failing call does
        // not wait for a user.
        Platform::Ui::setMessageBoxSink([this](const Platform::Ui::MessageBoxRequest& request) {
            boxes.push_back(request);
            return 1;
        });
    }
    // Removes the sink, which would otherwise write into a destroyed recorder.
    ~BoxRecorder() { Platform::Ui::setMessageBoxSink({}); }
    std::vector<Platform::Ui::MessageBoxRequest> boxes;
};

void ensureApplication()
{
    // Static because a Qt application refers to argc and argv for its whole life. The application
    // is created on the first call and never deleted.
    static int argc = 1;
    static char name[] = "core_ClipboardTest";
    static char* argv[] = {name, nullptr};
    static auto* app = new Platform::Ui::GuiApplication(argc, argv);
    (void)app;
}

// A 3 x 2 image whose pixel (x, y) is B = 10x + 1, G = 50y + 2, R = 200, A = 100 + x + 10y.
std::shared_ptr<Media::ImageBuffer> sample(std::uint32_t format)
{
    auto image = Media::ImageBuffer::makeShared(format, 3, 2, 0);
    for (std::uint32_t y = 0; y < 2; ++y) {
        for (std::uint32_t x = 0; x < 3; ++x) {
            // Rows are stepped by the pitch, which may exceed 3 * 4 bytes. Pixel (2, 1) gets 21,
            // 52, 200, 112; blue changes with x and green with y, so a flipped or mirrored picture
            // shows up.
            std::uint8_t* p = image->pixels.data + y * image->pitch + x * 4;
            p[0] = static_cast<std::uint8_t>(10 * x + 1);
            p[1] = static_cast<std::uint8_t>(50 * y + 2);
            p[2] = 200;
            p[3] = static_cast<std::uint8_t>(100 + x + 10 * y);
        }
    }
    return image;
}

TEST(ClipboardTest, WithoutADesktopNothingOpens)
{
    // Holds only while this test runs before those that call ensureApplication, so its place at
    // the top of the suite matters.
    ASSERT_FALSE(Platform::Ui::GuiApplication::exists());
    BoxRecorder boxes;
    LogCapture log;
    std::wstring text = L"kept";
    // Reading fails quietly and leaves the text as it was; writing, below, fails with a box.
    EXPECT_FALSE(System::Clipboard::getText(text));
    EXPECT_EQ(text, L"kept");
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_FALSE(System::Clipboard::setText(L"x"));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find(L"OpenClipboard"), std::wstring::npos);
    EXPECT_NE(boxes.boxes[0].text.find(L"System::Clipboard::Clipboard"), std::wstring::npos);
    EXPECT_EQ(boxes.boxes[0].caption, L"Quelmo Vantor2 [2.0.0] : Application Exception");
    bool logged = false;
    for (const auto& line : log.texts()) {
        // rfind with position 0 tests for a prefix. All lines are searched, since the failure may
        // log others as well.
        logged = logged || line.rfind("ERROR|Dialog::showException|show exception dialog.\n", 0) == 0;
    }
    EXPECT_TRUE(logged);
}

TEST(ClipboardTest, TextRoundTrips)
{
    if (std::getenv("QV_CLIPBOARD_X11") != nullptr) {
        GTEST_SKIP() << "offscreen cases";
    }
    ensureApplication();
    // An emptied clipboard holds no text, so getText returns false and does not touch its
    // argument.
    QGuiApplication::clipboard()->clear();
    std::wstring text = L"kept";
    EXPECT_FALSE(System::Clipboard::getText(text));
    EXPECT_EQ(text, L"kept");
    EXPECT_TRUE(System::Clipboard::setText(L"テキスト\nline 2"));
    EXPECT_TRUE(System::Clipboard::getText(text));
    EXPECT_EQ(text, L"テキスト\nline 2");
    // An empty string still counts as text: getText succeeds and overwrites the argument, unlike
    // after clear().
    EXPECT_TRUE(System::Clipboard::setText(L""));
    EXPECT_TRUE(System::Clipboard::getText(text));
    EXPECT_EQ(text, L"");
}

TEST(ClipboardTest, ImagesOfBothDibFormats)
{
    if (std::getenv("QV_CLIPBOARD_X11") != nullptr) {
        GTEST_SKIP() << "offscreen cases";
    }
    ensureApplication();
    for (const std::uint32_t format : {87u, 88u}) {
        ASSERT_TRUE(System::Clipboard::setImage(*sample(format)));
        // Brings both cases to one layout with colours not multiplied by alpha, so the channels
        // can be compared directly.
        const QImage image = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.width(), 3);
        ASSERT_EQ(image.height(), 2);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                const QRgb p = image.pixel(x, y);
                EXPECT_EQ(qBlue(p), 10 * x + 1) << format;
                EXPECT_EQ(qGreen(p), 50 * y + 2) << format;
                EXPECT_EQ(qRed(p), 200);
                // Both samples carry the same alpha bytes, but only 87 keeps them: pixel (2, 1)
                // reads 112 there and 255 for 88.
                EXPECT_EQ(qAlpha(p), format == 87 ? 100 + x + 10 * y : 255) << format;
            }
        }
    }
}

TEST(ClipboardTest, OtherFormatsLeaveTheClipboardAlone)
{
    if (std::getenv("QV_CLIPBOARD_X11") != nullptr) {
        GTEST_SKIP() << "offscreen cases";
    }
    ensureApplication();
    ASSERT_TRUE(System::Clipboard::setText(L"before"));
    // Starts after the setup above, so the single expected line can only come from setImage.
    LogCapture log;
    BoxRecorder boxes;
    EXPECT_FALSE(System::Clipboard::setImage(*sample(28)));
    const auto lines = log.texts();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("WARN|System::Clipboard::setImage|", 0), 0u) << lines[0];
    EXPECT_TRUE(boxes.boxes.empty());
    // Reading "before" again shows that the refusal came before the clipboard was emptied.
    std::wstring text;
    EXPECT_TRUE(System::Clipboard::getText(text));
    EXPECT_EQ(text, L"before");
}

// Run by clipboard_x11.sh on a display of its own: another program pastes the picture.
TEST(ClipboardTest, OtherProgramsPasteThePicture)
{
    const char* out = std::getenv("QV_CLIPBOARD_X11");
    if (out == nullptr) {
        GTEST_SKIP() << "needs the X11 run";
    }
    ensureApplication();
    ASSERT_TRUE(System::Clipboard::setImage(*sample(88)));
    std::atomic<int> status{-1};
    // std::system blocks until xclip has its data, which this process must supply. Run on the main
    // thread, the two would wait for each other.
    std::thread paste([&] {
        const std::string command = std::string("xclip -selection clipboard -t image/png -o > ") + out;
        status = std::system(command.c_str());
    });
    // The clipboard owner answers the request from its event loop.
    while (status.load() == -1) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    paste.join();
    // Only the exit status is checked here; the pasted picture stays in the file named by the
    // variable.
    EXPECT_EQ(status.load(), 0);
}

}  // namespace
