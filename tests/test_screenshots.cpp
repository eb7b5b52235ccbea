// Pictures of the main window's seven tabs and of the port window, written to
// screenshots/<name>.png in the working folder, for a person to look at.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <set>

#include "mainwindow/main.h"
#include "midi/midiio.h"
#include "support/fixture.h"

namespace korvane::test {
namespace {

// A picture that shows something: more than a handful of distinct colours.
int distinctColours(const QImage& image) {
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

void saveAndCheck(QWidget* widget, const QString& name) {
    QDir().mkpath(QStringLiteral("screenshots"));
    const QString path = QStringLiteral("screenshots/%1.png").arg(name);
    QFile::remove(path);
    ASSERT_TRUE(widget->grab().save(path)) << path.toStdString();
    const QImage saved(path);
    ASSERT_FALSE(saved.isNull()) << path.toStdString();
    EXPECT_EQ(saved.size(), widget->size());
    EXPECT_GT(distinctColours(saved), 4) << path.toStdString();
}

using Screenshots = AppFixture;

TEST_F(Screenshots, EveryTabOfTheMainWindow) {
    start();
    main& w = window();
    const char* names[] = {"connect", "update_sw", "set_ip", "vessa", "wendel", "delka", "debug"};
    ASSERT_EQ(w.TabPanel1()->count(), 7);
    for (int tab = 0; tab < 7; ++tab) {
        w.TabPanel1()->setCurrentIndex(tab);
        QApplication::processEvents();
        saveAndCheck(&w, QString::fromLatin1(names[tab]));
    }
}

TEST_F(Screenshots, ThePortWindow) {
    start();
    midiio& p = port();
    p.setvisible(true);
    QApplication::processEvents();
    saveAndCheck(&p, QStringLiteral("port_window"));
}

}  // namespace
}  // namespace korvane::test
