// The shared text helpers, the file choosers and the reader of a firmware image's program details.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "app/errors.h"
#include "app/tqsr.h"
#include "support/apphome.h"
#include "support/recordinghost.h"
#include "support/watchdog.h"

namespace korvane::test {
namespace {

using namespace korvane::tqsr;

TEST(Tqsr, Byte2hexGivesTwoUpperCaseDigits) {
    const std::pair<std::uint8_t, const char*> cases[] = {{0, "00"}, {10, "0A"}, {0x7F, "7F"}, {0xA5, "A5"}, {255, "FF"}};
    for (const auto& [b, text] : cases) EXPECT_EQ(byte2hex(b), text) << int(b);
}

TEST(Tqsr, Mb2hexWritesEachByteFollowedByOneBlank) {
    const MemoryBlock mb{0xF0, 0x7E, 0x7F};
    // Counts of zero or less give an empty text, and a count larger than the block throws
    // OutOfBoundsException.
    const std::pair<int, const char*> cases[] = {{3, "F0 7E 7F "}, {2, "F0 7E "}, {1, "F0 "}, {0, ""}, {-5, ""}};
    for (const auto& [count, text] : cases) EXPECT_EQ(mb2hex(mb, count), text) << count;
    EXPECT_EQ(mb2hex(MemoryBlock{0x00, 0x0A, 0xFF}, 3), "00 0A FF ");
    EXPECT_THROW(mb2hex(mb, 4), OutOfBoundsException);
}

struct SplitCase {
    const char* in;
    const char* result;
    const char* rest;
};

TEST(Tqsr, Splitspace2TakesTheTextBeforeTheFirstBlankUntrimmed) {
    // Only the first blank is taken, so a double blank leaves one leading blank in the rest. Text
    // without a blank is returned whole and leaves the rest empty.
    const SplitCase cases[] = {
        {"F0 7E", "F0", "7E"}, {"F0", "F0", ""},      {" 7E", "", "7E"},
        {"F0  7E", "F0", " 7E"}, {"", "", ""},        {"F0 7E 7F", "F0", "7E 7F"},
    };
    for (const SplitCase& c : cases) {
        QString s = c.in;
        EXPECT_EQ(splitspace2(s), c.result) << '"' << c.in << '"';
        EXPECT_EQ(s, c.rest) << '"' << c.in << '"';
    }
}

TEST(Tqsr, SplitdotTakesTheTrimmedFieldBeforeThePoint) {
    // The field is trimmed only when a point is found, so " 200 " comes back untrimmed. The rest
    // after the point is never trimmed.
    const SplitCase cases[] = {
        {" 10 .1", "10", "1"}, {" 200 ", " 200 ", ""}, {"10. 1", "10", " 1"}, {".5", "", "5"}, {"", "", ""},
    };
    for (const SplitCase& c : cases) {
        QString s = c.in;
        EXPECT_EQ(splitdot(s), c.result) << '"' << c.in << '"';
        EXPECT_EQ(s, c.rest) << '"' << c.in << '"';
    }
}

// Once the fields run out, each further call gives an empty text and the remaining text stays
// empty.
TEST(Tqsr, RepeatedSplitdotGivesTheFieldsOneByOneThenEmptyTexts) {
    const std::pair<const char*, QStringList> cases[] = {
        {"10.1.2.200", {"10", "1", "2", "200", ""}},
        {"1.2", {"1", "2", "", ""}},
    };
    for (const auto& [in, fields] : cases) {
        QString s = in;
        QStringList got;
        for (qsizetype i = 0; i < fields.size(); ++i) got << splitdot(s);
        EXPECT_EQ(got, fields) << in;
        EXPECT_EQ(s, "");
    }
}

class TqsrFiles : public ::testing::Test {
protected:
    // A RecordingHost becomes the host, so dialogs, answers, opened files and messages are
    // recorded rather than shown. desktop points into it while the host owns it, and TearDown
    // removes the host so that no later test sees it.
    void SetUp() override {
        auto h = std::make_unique<RecordingHost>();
        desktop = h.get();
        setHost(std::move(h));
    }
    void TearDown() override { setHost(nullptr); }
    QString file(const QString& name, const QByteArray& bytes) {
        // Writes into the temporary folder, which is removed together with the fixture.
        const QString path = dir.filePath(name);
        writeFile(path, bytes);
        return path;
    }
    QTemporaryDir dir;
    RecordingHost* desktop = nullptr;
};

struct DetailsCase {
    const char* name;
    QByteArray bytes;
    QString details;
};

// Builds a byte array from ints, so values above 127 can be written as plain numbers.
QByteArray b(std::initializer_list<int> bytes) {
    QByteArray out;
    for (int v : bytes) out += char(v);
    return out;
}

TEST_F(TqsrFiles, GetdetailsReadsTheTwoTextsAfterTheMarker) {
    const QString none = "No Details Found";
    const QByteArray lead256(256, '\x11');
    const QByteArray lead257(257, '\x11');
    QByteArray pairs256, pairs257;  // steps that take two bytes each: D7 and a nonzero byte
    for (int i = 0; i < 256; ++i) pairs256 += b({0xD7, 0x41});
    pairs257 = pairs256 + b({0xD7, 0x41});

    // Per the rows, a marker is D7 followed by 00, and the texts are the bytes up to the next
    // zero. Zeros between the texts are skipped, and the two texts are joined by one blank. The
    // search gives up after 256 steps, not 256 bytes: a D7 with a nonzero next byte takes a step
    // of two. For the same reason, the second D7 of D7 D7 00 is passed over.
    const DetailsCase cases[] = {
        {"two texts", b({0xD7, 0x00}) + "V1.2" + b({0, 0, 0}) + "2012" + b({0}) + "rest", "V1.2 2012"},
        {"empty first text", b({0xD7, 0x00, 0x00, 'A', 0x00}), " A"},
        {"marker at offset 256", lead256 + b({0xD7, 0x00}) + "X" + b({0}) + "Y" + b({0}), "X Y"},
        {"marker at offset 257", lead257 + b({0xD7, 0x00}) + "X" + b({0}) + "Y" + b({0}), none},
        {"marker after 256 two-byte steps", pairs256 + b({0xD7, 0x00}) + "P" + b({0}) + "Q", "P Q"},
        {"marker after 257 two-byte steps", pairs257 + b({0xD7, 0x00}) + "P" + b({0}) + "Q", none},
        {"D7 D7 00 is no marker", b({0xD7, 0xD7, 0x00}) + "V1" + b({0}) + "2" + b({0}), none},
        {"D7 D7 00 then a marker", b({0xD7, 0xD7, 0x00, 0xD7, 0x00}) + "V1" + b({0}) + "2" + b({0}), "V1 2"},
        {"ends after the first terminator", b({0xD7, 0x00}) + "V1" + b({0}), "V1 "},
        {"ends in the zeros", b({0xD7, 0x00}) + "V1" + b({0, 0, 0}), "V1 "},
        {"first text runs to the end", b({0xD7, 0x00}) + "V1", "V1 "},
        {"second text runs to the end", b({0xD7, 0x00}) + "A" + b({0}) + "BC", "A BC"},
        {"marker's zero past the end", b({0x11, 0xD7}), none},
        {"marker alone", b({0xD7, 0x00}), " "},
        {"no marker", QByteArray(600, '\x22'), none},
        {"empty file", QByteArray(), none},
        {"bytes above 0x7F one character each", b({0xD7, 0x00, 0xE9, 0x00, 0xFF}), QString::fromLatin1("\xE9 \xFF")},
    };
    // Gives each row its own file name so that no row reads another's bytes.
    int n = 0;
    for (const DetailsCase& c : cases)
        EXPECT_EQ(getdetails(file(QString::number(n++) + ".bin", c.bytes)), c.details) << c.name;
}

TEST_F(TqsrFiles, GetdetailsOnAFileThatCannotBeReadFindsNoDetails) {
    // A folder, a file that does not exist and a named pipe all give the same text as an image
    // with no marker.
    QDir(dir.path()).mkdir("folder.bin");
    EXPECT_EQ(getdetails(dir.filePath("folder.bin")), "No Details Found");
    EXPECT_EQ(getdetails(dir.filePath("absent.bin")), "No Details Found");
    // Opening a named pipe would wait for a writer without end.
    ASSERT_TRUE(makeFifo(dir.filePath("pipe.bin")));
    // The watchdog ends the run if opening the pipe blocks, instead of hanging.
    Watchdog guard(1, "getdetails on a named pipe");
    EXPECT_EQ(getdetails(dir.filePath("pipe.bin")), "No Details Found");
}

TEST_F(TqsrFiles, GetdetailsFollowsALinkToAFile) {
    const QString target = file("real.bin", b({0xD7, 0x00}) + "V3" + b({0}) + "2026" + b({0}));
    // A symbolic link is followed, so the target's details are read.
    ASSERT_TRUE(QFile::link(target, dir.filePath("link.bin")));
    EXPECT_EQ(getdetails(dir.filePath("link.bin")), "V3 2026");
}

TEST_F(TqsrFiles, EachChooserAsksForItsOwnDialog) {
    using K = FileDialogRequest::Kind;
    // The firmware and settings dialogs start in the documents folder, or at home without one;
    // the manual's dialog where the system's dialog likes.
    const QString home = QDir::homePath();
    const QString documents = home + "/Documents";
    ASSERT_FALSE(QFileInfo::exists(documents));
    // The first pass runs with no Documents folder, so the expected folder is home. The second
    // pass creates Documents, so the expected folder becomes Documents. The Save dialog suggests
    // "PLK1.tqt", while the Open dialog suggests "plk1.tqt".
    for (const QString& start : {home, documents}) {
        SCOPED_TRACE(start.toStdString());
        QDir().mkpath(start);
        struct Case {
            const char* name;
            std::function<void()> call;
            K kind;
            const char *title, *type, *mac, *ext;
            QString folder;
            const char* suggested;
        } cases[] = {
            {"openbinfile", [] { openbinfile(); }, K::Open, "Select a Bin file", "binary", "BIN ", "bin", start, ""},
            {"openpdffile", [] { openpdffile(); }, K::Open, "Select a pdf file", "PDFfile", "PDF ", "pdf", "", ""},
            {"saveastqtfile", [] { saveastqtfile(); }, K::Save, "Select a PLK-1 file", "tqtxt", "TQT ", "tqt", start,
             "PLK1.tqt"},
            {"opentqtfile", [] { opentqtfile(); }, K::Open, "Select a PLK-1 file", "tqtxt", "TQT ", "tqt", start,
             "plk1.tqt"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            desktop->dialogs.clear();
            c.call();
            ASSERT_EQ(desktop->dialogs.size(), 1u);
            const FileDialogRequest& r = desktop->dialogs.front();
            EXPECT_EQ(r.kind, c.kind);
            EXPECT_EQ(r.title, c.title);
            EXPECT_EQ(r.typeName, c.type);
            EXPECT_EQ(r.macType, c.mac);
            EXPECT_EQ(r.extension, c.ext);
            EXPECT_EQ(r.initialFolder, c.folder);
            EXPECT_EQ(r.suggestedName, c.suggested);
        }
    }
    // Removes the folder that the second pass created. Since no dialog was answered, no file was
    // opened.
    QDir(documents).removeRecursively();
    EXPECT_TRUE(desktop->opened.isEmpty());
}

TEST_F(TqsrFiles, ChoosersGiveTheChosenFileOrNothing) {
    // Answers are used in order, one for each dialog, and nullopt stands for a cancelled dialog.
    desktop->answers = {QString("/data/fw.bin"), std::nullopt, QString("/data/a.tqt"), std::nullopt};
    EXPECT_EQ(openbinfile(), "/data/fw.bin");
    EXPECT_EQ(openbinfile(), std::nullopt);
    EXPECT_EQ(opentqtfile(), "/data/a.tqt");
    EXPECT_EQ(opentqtfile(), std::nullopt);
}

TEST_F(TqsrFiles, SaveastqtfileAddsTheExtensionWhenTheNameLacksIt) {
    const std::pair<std::optional<QString>, std::optional<QString>> cases[] = {
        {"/data/setup", "/data/setup.tqt"},
        {"/data/Setup.TQT", "/data/Setup.TQT"},
        {"/data/setup.tqt.old", "/data/setup.tqt.old"},
        {"/data/old.tqt/setup", "/data/old.tqt/setup.tqt"},  // only the name counts, not its folder
        {std::nullopt, std::nullopt},
    };
    // The extension test ignores case and looks only at the file name's ending. "setup.tqt.old" is
    // kept as it is, and a cancel stays nullopt.
    for (const auto& [answer, result] : cases) {
        desktop->answers = {answer};
        EXPECT_EQ(saveastqtfile(), result) << answer.value_or("cancel").toStdString();
    }
    // The save chooser only returns a name; it does not create the file.
    EXPECT_FALSE(QFile::exists("/data/setup.tqt"));
}

TEST_F(TqsrFiles, OpenpdffileOpensOnlyAChosenFileThatExists) {
    const QString pdf = file("manual.pdf", "%PDF-1.4");
    // The first answer exists and is opened. The second answer names a missing file, which is
    // neither opened nor reported. The third answer cancels. Each call still shows one dialog.
    desktop->answers = {pdf, dir.filePath("gone.pdf"), std::nullopt};
    openpdffile();
    openpdffile();
    openpdffile();
    EXPECT_EQ(desktop->opened, QStringList{pdf});
    EXPECT_EQ(desktop->dialogs.size(), 3u);
    EXPECT_TRUE(desktop->messages.isEmpty());
}

}  // namespace
}  // namespace korvane::test
