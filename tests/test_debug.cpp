// The Debug tab's request (built, not sent) and File > Save / Load of settings files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

#include "mainwindow/main.h"
#include "support/setuptabs.h"
#include "support/watchdog.h"

namespace korvane::test {
namespace {

using ::testing::ElementsAre;

// Switches to tab 6 and only then starts the spy, so only signals from each test's own steps are
// recorded.
class DebugTab : public SetupFixture {
protected:
    void SetUp() override {
        SetupFixture::SetUp();
        window().TabPanel1()->setCurrentIndex(6);
        spy = std::make_unique<QSignalSpy>(&window(), &main::debugCommandBuilt);
    }
    // keyClicks types one character at a time, so each character is a separate edit of the address
    // field.
    void type(const QString& text) { QTest::keyClicks(window().dbugaddr(), text); }
    // The command texts built since the last call, as hexadecimal.
    std::vector<std::string> built() {
        std::vector<std::string> out;
        for (const QList<QVariant>& args : *spy) {
            const QByteArray text = args.at(0).toByteArray();
            out.push_back(hex(Bytes(text.begin(), text.end())));
        }
        // Clearing makes each call return only what was built since the one before; tests call it
        // with the result unused just to discard.
        spy->clear();
        return out;
    }
    std::unique_ptr<QSignalSpy> spy;
};

// With the length at Off, typing builds nothing; choosing index 4 builds the request, whose
// address bytes are 12 34 and whose last byte is the chosen index, 04. Nothing reaches the device.
TEST_F(DebugTab, LengthChosenBuildsTheRequestFromTheAddress) {
    type("1234");
    EXPECT_THAT(built(), ElementsAre());
    window().dbuglen()->setCurrentIndex(4);
    EXPECT_THAT(built(), ElementsAre("04 A0 9A 12 34 04"));
    EXPECT_THAT(receivedHex(), ElementsAre());
}

TEST_F(DebugTab, AddressReadsAsTheHexadecimalConversionGivesIt) {
    struct Case {
        const char* address;
        int length;
        const char* command;
    };
    // The address text is read as hexadecimal into two bytes: "12345" keeps 23 45, "1g2" stops at
    // the g and gives 00 01, and empty or unreadable text gives 00 00.
    const Case cases[] = {
        {"", 1, "04 A0 9A 00 00 01"},
        {"ab", 2, "04 A0 9A 00 AB 02"},
        {"FFFF", 3, "04 A0 9A FF FF 03"},
        {"12345", 1, "04 A0 9A 23 45 01"},  // above FFFF: the low 16 bits
        {"1g2", 1, "04 A0 9A 00 01 01"},    // read up to the first non-digit
        {"zz", 4, "04 A0 9A 00 00 04"},
    };
    for (const Case& c : cases) {
        window().dbugaddr()->setText(c.address);  // back to "Off" when a length is shown
        // Discards the command built when setText switched the length back to Off.
        built();
        window().dbuglen()->setCurrentIndex(c.length);
        EXPECT_THAT(built(), ElementsAre(c.command)) << c.address;
    }
}

// Typing while a length is shown switches it to Off, which builds the Off request with address
// bytes 00 00 rather than the typed 7; once Off, more typing builds nothing.
TEST_F(DebugTab, TypingSwitchesTheLengthOffOnce) {
    window().dbuglen()->setCurrentIndex(2);
    built();
    type("7");
    EXPECT_EQ(window().dbuglen()->currentIndex(), 0);
    EXPECT_THAT(built(), ElementsAre("04 A0 9A 00 00 00"));
    type("8");
    EXPECT_THAT(built(), ElementsAre());
}

// The Off request carries 00 00 whatever the address field holds, here FF.
TEST_F(DebugTab, OffChosenByHandBuildsTheEmptyRequest) {
    type("FF");
    window().dbuglen()->setCurrentIndex(3);
    built();
    window().dbuglen()->setCurrentIndex(0);
    EXPECT_THAT(built(), ElementsAre("04 A0 9A 00 00 00"));
}

class SettingsFiles : public SetupFixture {
protected:
    // Each test gets a fresh folder, removed with the fixture.
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    void writeFile(const QString& name, const QByteArray& content) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray readFile(const QString& name) {
        QFile f(path(name));
        // A file that cannot be opened reads as the "<missing>" marker, so an absent file is told
        // apart from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

TEST_F(SettingsFiles, SaveLeavesTheChosenFileEmpty) {
    writeFile("old.tqt", "line 1\nline 2\n");
    // Answers are taken in order, one per file dialog: the first by _FileSave_Action(), the second
    // by Filesave().
    desktop->answers.push_back(path("old.tqt"));
    desktop->answers.push_back(path("new.tqt"));
    EXPECT_TRUE(window()._FileSave_Action());
    window().Filesave();
    // Both files end empty: the old file's two lines are gone, and the new one is created with no
    // content.
    EXPECT_EQ(readFile("old.tqt"), QByteArray());
    EXPECT_EQ(readFile("new.tqt"), QByteArray());
    EXPECT_TRUE(desktop->messages.isEmpty());
}

// A save that cannot write says so once, with the file's name, and leaves what stands there.
TEST_F(SettingsFiles, ASaveThatCannotWriteSaysSoOnceAndWritesNothing) {
    // Three ways a save fails: a parent folder that does not exist, a folder standing at the
    // file's name, and a folder whose owner may read and enter but not write.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.tqt"));
    writeFile("folder.tqt/inside", "kept");
    ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
    QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::ExeOwner);
    const QString cases[] = {"no such folder/s.tqt", "folder.tqt", "locked/s.tqt"};
    for (const QString& name : cases) {
        SCOPED_TRACE(name.toStdString());
        // Root writes where the permissions say no one may.
        if (name.startsWith("locked") && geteuid() == 0) continue;
        desktop->messages.clear();
        desktop->answers.push_back(path(name));
        window().Filesave();
        // Exactly one message per failed save, naming the path with native separators.
        EXPECT_EQ(desktop->messages, QStringList{"The file could not be saved: " + QDir::toNativeSeparators(path(name))});
    }
    EXPECT_FALSE(QFile::exists(path("no such folder")));
    EXPECT_TRUE(QFileInfo(path("folder.tqt")).isDir());
    EXPECT_EQ(readFile("folder.tqt/inside"), "kept");
    EXPECT_EQ(QDir(path("locked")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    // Write permission is given back so the temporary folder can be removed.
    QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Cancelled: nothing at all.
    desktop->messages.clear();
    // std::nullopt stands for a cancelled dialog.
    desktop->answers.push_back(std::nullopt);
    window().Filesave();
    EXPECT_TRUE(desktop->messages.isEmpty());
    // entryList sorts by name; only the two folders made above may be present.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList({"folder.tqt", "locked"}));
}

TEST_F(SettingsFiles, LoadChangesNothing) {
    writeFile("s.tqt", "dbuglen=4\ncbNoLFE=1\n\xff\xfe garbage\n");
    main& w = window();
    w.dbugaddr()->setText("12");
    // Three answers for three loads: a file with settings lines and unreadable bytes, a missing
    // file, and a cancel. None may change the fields set before, the file, the messages or what
    // the device receives.
    desktop->answers.push_back(path("s.tqt"));
    desktop->answers.push_back(path("missing.tqt"));
    desktop->answers.push_back(std::nullopt);
    EXPECT_TRUE(w._FileLoad_Action());
    w.Fileload();
    w.Fileload();
    EXPECT_EQ(w.dbugaddr()->text(), "12");
    EXPECT_EQ(w.dbuglen()->currentIndex(), 0);
    EXPECT_FALSE(w.cbNoLFE()->isChecked());
    EXPECT_EQ(readFile("s.tqt"), QByteArray("dbuglen=4\ncbNoLFE=1\n\xff\xfe garbage\n"));
    EXPECT_TRUE(desktop->messages.isEmpty());
    EXPECT_THAT(receivedHex(), ElementsAre());
}

// Opening a named pipe waits for the other end without limit: it is a file that cannot be opened.
// Save says so; Load, which applies nothing, stays silent.
TEST_F(SettingsFiles, SaveAndLoadOfANamedPipeWaitForNothing) {
    ASSERT_TRUE(makeFifo(path("pipe.tqt")));
    desktop->answers.push_back(path("pipe.tqt"));
    desktop->answers.push_back(path("pipe.tqt"));
    {
        // Both actions run under the guard, so one that blocks on opening the pipe trips it
        // instead of hanging the run.
        Watchdog guard(1, "File > Save and File > Load of a named pipe");
        EXPECT_TRUE(window()._FileSave_Action());
        EXPECT_TRUE(window()._FileLoad_Action());
    }
    // Both queued answers were taken, so each action did show its dialog.
    EXPECT_TRUE(desktop->answers.empty());
    const QFileInfo pipe(path("pipe.tqt"));
    // The pipe is still there and still neither file nor folder: the save did not replace it.
    EXPECT_TRUE(pipe.exists() && !pipe.isFile() && !pipe.isDir());
    EXPECT_EQ(desktop->messages,
              QStringList{"The file could not be saved: " + QDir::toNativeSeparators(path("pipe.tqt"))});
    EXPECT_THAT(receivedHex(), ElementsAre());
}

}  // namespace
}  // namespace korvane::test
