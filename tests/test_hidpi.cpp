// Keys on a high-density screen (a device pixel ratio of 2): drawn at the screen's density, as
// sharp as Qt's own controls, not a 1x picture with doubled pixels.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include "app/tqkey.h"

namespace {
// Before the application object reads it: this program's screen has a ratio of 2.
const bool scaled = qputenv("QT_SCALE_FACTOR", "2");
}  // namespace

namespace korvane::test {
namespace {

// The 2x2 device-pixel blocks of `image` within `area` (logical pixels) whose four pixels are
// not all the same: a picture drawn at 1x and doubled has none.
int sharpBlocks(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(2 * x, 2 * y);
            if (image.pixel(2 * x + 1, 2 * y) != p || image.pixel(2 * x, 2 * y + 1) != p ||
                image.pixel(2 * x + 1, 2 * y + 1) != p)
                ++count;
        }
    return count;
}

TEST(HighDensityKey, TheCaptionIsDrawnAtTheScreensDensity) {
    ASSERT_TRUE(scaled);
    tqkey key;
    key.setGeometry(0, 0, 60, 22);
    key.caption = QStringLiteral("Stereo");
    key.show();
    ASSERT_EQ(key.devicePixelRatioF(), 2.0);
    key.redraw();

    EXPECT_EQ(key.picture().size(), QSize(120, 44));
    EXPECT_EQ(key.picture().devicePixelRatio(), 2.0);

    // What the screen shows: the caption's edges fall between device pixels.
    const QImage shown = key.grab().toImage();
    ASSERT_EQ(shown.size(), QSize(120, 44));
    const QRect caption(4, 3, 52, 16);
    EXPECT_GT(sharpBlocks(shown, caption), 20);
    // The fill and the outline keep their colours and their place.
    EXPECT_EQ(shown.pixel(60, 40) & 0xFFFFFF, 0xD0D0D0u);
    EXPECT_EQ(shown.pixel(60, 0) & 0xFFFFFF, 0x000000u);
}

}  // namespace
}  // namespace korvane::test
