// The drawn key: its defaults, what it draws in which colours, when it redraws, its size rules
// on opening, and that a press reports without changing the lit state.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "app/config.h"
#include "app/tqkey.h"

namespace korvane::test {
namespace {

// The alpha channel is masked off, so pixels compare as plain 0xRRGGBB values.
QRgb rgb(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }
// Samples the middle pixel, which lies in the fill when the key has no caption.
QRgb centre(const tqkey& key) { return rgb(key.picture(), key.width() / 2, key.height() / 2); }

// A key as a window lays one out: placed at its size, then drawn once.
std::unique_ptr<tqkey> key(int w = 60, int h = 22, const QString& caption = QString()) {
    auto k = std::make_unique<tqkey>();
    // The geometry is set before the drawing so the picture has the final size. The caption is
    // written to the field directly, which triggers no drawing, so redraw is called explicitly.
    k->setGeometry(0, 0, w, h);
    k->caption = caption;
    k->redraw();
    return k;
}

TEST(Tqkey, StartsWithTheClassDefaults) {
    tqkey k;
    EXPECT_EQ(k.litcolor, QColor(0x00, 0xFF, 0x40));
    EXPECT_EQ(k.offcolor, QColor(0xD0, 0xD0, 0xD0));
    EXPECT_FALSE(k.lit);
    EXPECT_EQ(k.caption, "");
    EXPECT_EQ(k.Textfont, "tahoma");
    EXPECT_EQ(k.TextLitcolor, QColor(0, 0, 0));
    EXPECT_EQ(k.TextOffColor, QColor(0, 0, 0));
    EXPECT_EQ(k.textsize, 12);
    EXPECT_TRUE(k.Bold);
    EXPECT_FALSE(k.underline);
    EXPECT_FALSE(k.Italic);
    EXPECT_EQ(k.rad, 6);
    EXPECT_EQ(k.Index, -1);
    // The two-argument constructor takes Index from its first argument, while the default
    // constructor leaves it at -1.
    EXPECT_EQ(tqkey(5, nullptr).Index, 5);
}

TEST(Tqkey, FillsWithTheSchemeColourWhileLitAndTheOffColourWhileUnlit) {
    struct Case {
        const char* scheme;  // nullptr: no setcolor
        bool lit;
        QRgb fill;
    } cases[] = {
        {nullptr, false, 0xD0D0D0}, {nullptr, true, 0x00FF40}, {"red", true, 0xFF0000},  {"RED", true, 0xFF0000},
        {"Lime", true, 0x00FF00},   {"blue", true, 0xC5FFC5},  {"", true, 0xC5FFC5},      {"red", false, 0xD0D0D0},
        {"lime", false, 0xD0D0D0},
    };
    // Per the rows, scheme names match without regard to case. An unknown or empty name lights the
    // key in C5FFC5. An unlit key always shows the off colour, whatever the scheme.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme ? c.scheme : "default");
        auto k = key();
        if (c.scheme) k->setcolor(c.scheme);
        k->setlit(c.lit);
        EXPECT_EQ(centre(*k), c.fill);
        // The top pixel of the middle column is the black outline in every row.
        EXPECT_EQ(rgb(k->picture(), k->width() / 2, 0), 0x000000u);  // the outline
    }
}

TEST(Tqkey, SchemesSetTheLitTextColourAndLeaveTheOffColoursAlone) {
    const std::tuple<const char*, QColor, QColor> cases[] = {
        {"red", QColor(0xFF, 0x00, 0x00), QColor(0xFF, 0xFF, 0xFF)},
        {"lime", QColor(0x00, 0xFF, 0x00), QColor(0, 0, 0)},
        {"other", QColor(0xC5, 0xFF, 0xC5), QColor(0, 0, 0)},
    };
    // setcolor writes only litcolor and TextLitcolor. Red gives white lit text, and the other
    // schemes give black.
    for (const auto& [scheme, fill, text] : cases) {
        auto k = key();
        k->offcolor = QColor(1, 2, 3);
        k->TextOffColor = QColor(4, 5, 6);
        k->setcolor(scheme);
        EXPECT_EQ(k->litcolor, fill) << scheme;
        EXPECT_EQ(k->TextLitcolor, text) << scheme;
        EXPECT_EQ(k->offcolor, QColor(1, 2, 3));
        EXPECT_EQ(k->TextOffColor, QColor(4, 5, 6));
    }
}

// Pixels of the caption: those of the text colour inside the outline.
int countColour(const QImage& image, QRgb colour) {
    // Skips the one-pixel border so that the black outline is not counted as caption.
    int n = 0;
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < image.width() - 1; ++x) n += rgb(image, x, y) == colour;
    return n;
}

TEST(Tqkey, DrawsTheCaptionInTheTextColourOfItsState) {
    auto k = key(120, 22, "Midi OK");
    k->TextOffColor = QColor(0x00, 0x00, 0xFF);
    k->setcolor("red");
    // After setcolor("red"), the key is still unlit, so the caption uses TextOffColor and no white
    // pixel appears.
    EXPECT_GT(countColour(k->picture(), 0x0000FF), 10);  // unlit: off text colour
    EXPECT_EQ(countColour(k->picture(), 0xFFFFFF), 0);
    k->setlit(true);
    EXPECT_GT(countColour(k->picture(), 0xFFFFFF), 10);  // lit red: white text
    EXPECT_EQ(countColour(k->picture(), 0x0000FF), 0);
    // Column 3 lies left of the caption, so it shows the lit fill.
    EXPECT_EQ(rgb(k->picture(), 3, 11), 0xFF0000u);      // off-centre fill beside the caption

    auto empty = key(120, 22);
    empty->setlit(true);
    // With no caption, nothing inside the outline is black.
    EXPECT_EQ(countColour(empty->picture(), 0x000000), 0);  // only fill and outline
}

TEST(Tqkey, PutsTheBaselineAtHalfTheHeightPlusHalfTheTextSizeLessAnEighthOfTheHeight) {
    // 22 high, text size 12: 11 + 6 - 2 = 15. A capital sits on the baseline: its lowest row is 14.
    auto k = key(80, 22, "HH");
    k->TextOffColor = QColor(0x00, 0x00, 0xFF);
    k->settextsize(12);
    int lowest = -1, highest = -1;
    // The loop stays inside the outline and keeps only strongly blue, weakly red pixels. This
    // leaves out blended edge pixels, so only the caption's own rows set highest and lowest.
    for (int y = 1; y < 21; ++y)
        for (int x = 1; x < 79; ++x)
            if (qBlue(k->picture().pixel(x, y)) > 0xC0 && qRed(k->picture().pixel(x, y)) < 0x40) {
                if (highest < 0) highest = y;
                lowest = y;
            }
    EXPECT_EQ(lowest, 14);
    EXPECT_GE(highest, 4);  // about nine pixels of capital height above it
    EXPECT_LE(highest, 7);
}

TEST(Tqkey, ACaptionWiderThanTheKeyIsClipped) {
    // The picture keeps the key's size, and the black pixels inside the border show that part of
    // the caption is still drawn.
    auto k = key(20, 22, "A caption far wider than the key");
    EXPECT_EQ(k->picture().size(), QSize(20, 22));
    EXPECT_GT(countColour(k->picture(), 0x000000), 0);
}

TEST(Tqkey, OutlineIsSquareUpTo12PixelsHighAndRoundedAbove) {
    struct Case {
        int height;
        int rad;             // before setheight
        bool squareOutline;  // corner pixel black
        int radAfter;
    } cases[] = {{11, 6, true, 0}, {12, 6, true, 6}, {13, 6, false, 6}, {22, 6, false, 6}, {22, 0, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        auto k = key(40, 30);
        k->rad = c.rad;
        k->setheight(c.height);
        EXPECT_EQ(k->height(), c.height);
        EXPECT_EQ(k->rad, c.radAfter);
        const QRgb corner = k->picture().pixel(0, 0);
        EXPECT_EQ(corner == qRgba(0, 0, 0, 255), c.squareOutline);
        // The top and bottom edges of the middle column are black at every height, which shows the
        // outline follows the new height.
        EXPECT_EQ(rgb(k->picture(), 20, 0), 0x000000u);
        EXPECT_EQ(rgb(k->picture(), 20, c.height - 1), 0x000000u);
    }
}

TEST(Tqkey, OpenTakesTheConfiguredFontAndSizesTheTextByTheHeight) {
    // Pairs of key height and the text size Open gives it. Any earlier textsize, such as the 30
    // set below, is replaced.
    const std::pair<int, int> sizes[] = {{20, 11}, {22, 12}, {23, 13}, {25, 14}, {35, 20}, {37, 21}, {11, 6}};
    // config must be set up before Open reads it; releaseModule at the end undoes this.
    config::initModule();
    for (const auto& [height, size] : sizes) {
        auto k = key(60, height);
        k->Textfont = "Courier";
        k->textsize = 30;
        QSignalSpy opened(k.get(), &tqkey::open1);
        k->Open();
        EXPECT_EQ(k->textsize, size) << height;
        EXPECT_EQ(k->height(), height);
        EXPECT_EQ(k->rad, height < 12 ? 0 : 6) << height;
        // With no BASEFONT entry, Open replaces any font with Tahoma. open1 fires once and carries
        // the key itself.
        EXPECT_EQ(k->Textfont, "Tahoma");
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened.front().front().value<tqkey*>(), k.get());
    }
    // The first two parray slots hold the name BASEFONT and the font after it, and Open then takes
    // that font.
    config::values().parray[0] = "BASEFONT";
    config::values().parray[1] = "DejaVu Sans";
    auto k = key();
    k->Open();
    EXPECT_EQ(k->Textfont, "DejaVu Sans");
    config::releaseModule();
}

// Shrinking below 12 sets rad to 0, and growing again does not bring back 6. setheight also
// resizes the text, here to 17 at height 30.
TEST(Tqkey, SquareCornersStaySquareWhenTheKeyGrowsAgain) {
    auto k = key(40, 22);
    k->setheight(10);
    k->setheight(30);
    EXPECT_EQ(k->rad, 0);
    EXPECT_EQ(k->textsize, 17);
}

TEST(Tqkey, RedrawsOnlyWhenTheOperationSaysSo) {
    auto k = key(80, 22, "Midi OK");
    // A new picture changes cacheKey, so comparing keys between steps tells whether a step redrew.
    auto redrawn = [&k, last = k->picture().cacheKey()]() mutable {
        const bool changed = k->picture().cacheKey() != last;
        last = k->picture().cacheKey();
        return changed;
    };
    struct Step {
        const char* name;
        std::function<void()> op;
        bool redraws;
    } steps[] = {
        {"setcaption same", [&] { k->setcaption("Midi OK"); }, false},
        {"setcaption other case", [&] { k->setcaption("MIDI ok"); }, false},
        {"setcaption new", [&] { k->setcaption("Midi Not Open"); }, true},
        {"setlit same", [&] { k->setlit(false); }, false},
        {"setlit new", [&] { k->setlit(true); }, true},
        {"Toglit", [&] { k->Toglit(); }, true},
        {"Toglit again", [&] { k->Toglit(); }, true},
        {"setcolor", [&] { k->setcolor("lime"); }, true},
        {"setcolor same", [&] { k->setcolor("lime"); }, true},
        {"settextsize same", [&] { k->settextsize(k->textsize); }, true},
        {"setheight same", [&] { k->setheight(22); }, true},
        {"direct write of lit", [&] { k->lit = true; }, false},
    };
    for (const Step& s : steps) {
        s.op();
        EXPECT_EQ(redrawn(), s.redraws) << s.name;
    }
    // The case-only change was not stored either, so the caption holds the last text that truly
    // differed.
    EXPECT_EQ(k->caption, "Midi Not Open");
}

TEST(Tqkey, ADirectWriteShowsAtTheNextPaint) {
    auto k = key();
    // The direct write leaves the old picture until a paint. grab paints the key, and that paint
    // redraws the picture from the lit field.
    k->lit = true;
    EXPECT_EQ(centre(*k), 0xD0D0D0u);
    const QImage shown = k->grab().toImage();  // a paint event
    EXPECT_EQ(rgb(shown, 30, 11), 0x00FF40u);
    EXPECT_EQ(centre(*k), 0x00FF40u);
}

// Clicks near two opposite corners each emit action in both states, giving four signals in all.
// The lit state is never changed by a click.
TEST(Tqkey, APressReportsActionAndNeverChangesLit) {
    QWidget window;
    window.resize(200, 100);
    auto* k = new tqkey(&window);
    k->setGeometry(10, 10, 60, 22);
    window.show();
    QSignalSpy pressed(k, &tqkey::action);
    for (bool lit : {false, true}) {
        k->setlit(lit);
        QTest::mouseClick(k, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(k, Qt::LeftButton, {}, QPoint(55, 20));
        EXPECT_EQ(k->lit, lit);
    }
    ASSERT_EQ(pressed.size(), 4);
    EXPECT_EQ(pressed.front().front().value<tqkey*>(), k);
}

}  // namespace
}  // namespace korvane::test
