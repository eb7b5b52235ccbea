// The configuration file: loading, the lookup rules, when the file is rewritten, and what bad
// files and failing disks do.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/config.h"
#include "support/apphome.h"
#include "support/recordinghost.h"
#include "support/watchdog.h"

namespace korvane::test {
namespace {

QByteArray lines(const QStringList& list, const char* end = "\n") {
    QByteArray out;
    for (const QString& l : list) out += l.toUtf8() + end;
    return out;
}

// What a save writes: the 256 elements, one per line.
QByteArray savedFile(const std::map<int, QString>& elements) {
    QStringList all;
    for (int i = 0; i < 256; ++i) all << (elements.count(i) ? elements.at(i) : QString());
    return lines(all);
}

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = freshConfigFolder();
        auto h = std::make_unique<RecordingHost>();
        desktop = h.get();
        setHost(std::move(h));
        config::initModule();
    }
    void TearDown() override {
        config::releaseModule();
        setHost(nullptr);
        freshConfigFolder(false);
    }
    // Writes the file and loads it as start-up does.
    void load(const QByteArray& bytes) {
        writeFile(configFilePath(), bytes);
        config::initconfig(QStringLiteral("korvane"));
    }
    const QString& element(int i) { return config::values().parray[i]; }

    QString folder;
    RecordingHost* desktop = nullptr;
};

struct LoadCase {
    const char* name;
    enum { File, NoFile, NoFolder, FileIsFolder } setup;
    QByteArray bytes;
    QStringList messages;
    std::map<int, QString> elements;  // every other element must be empty
};

TEST_F(ConfigTest, LoadingFillsTheTableFromTheFirst256LinesAndReportsWhatIsMissing) {
    const QByteArray big(1024 * 1024, 'a');
    QStringList l300;
    for (int i = 0; i < 300; ++i) l300 << QStringLiteral("line%1").arg(i);
    std::map<int, QString> first256;
    for (int i = 0; i < 256; ++i) first256[i] = QStringLiteral("line%1").arg(i);

    const LoadCase cases[] = {
        {"no file", LoadCase::NoFile, {}, {"config file missing"}, {}},
        {"no folder", LoadCase::NoFolder, {}, {"config directory missing"}, {}},
        {"unreadable (a folder of that name)", LoadCase::FileIsFolder, {}, {}, {}},
        {"empty file", LoadCase::File, {}, {}, {}},
        {"three lines", LoadCase::File, "Minport\n2:Unit - ALSA\nMoutport\n", {},
         {{0, "Minport"}, {1, "2:Unit - ALSA"}, {2, "Moutport"}}},
        {"last line without line end", LoadCase::File, "basefont\nCourier", {}, {{0, "basefont"}, {1, "Courier"}}},
        {"CRLF line ends", LoadCase::File, "Minport\r\n2:Unit - ALSA\r\n\r\nx\r\n", {},
         {{0, "Minport"}, {1, "2:Unit - ALSA"}, {3, "x"}}},
        {"300 lines", LoadCase::File, lines(l300), {}, first256},
        {"a line of 1 MB", LoadCase::File, big + "\nbasefont\n", {}, {{0, QString::fromLatin1(big)}, {1, "basefont"}}},
        {"binary junk", LoadCase::File, QByteArray("\xD7\x00\x01\xFF\n", 5) + "Minport\n\n", {},
         {{0, QString::fromUtf8(QByteArray("\xD7\x00\x01\xFF", 4))}, {1, "Minport"}}},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        freshConfigFolder(c.setup != LoadCase::NoFolder);
        config::initModule();
        desktop->messages.clear();
        if (c.setup == LoadCase::File) writeFile(configFilePath(), c.bytes);
        if (c.setup == LoadCase::FileIsFolder) QDir().mkpath(configFilePath());

        config::initconfig(QStringLiteral("korvane"));

        EXPECT_EQ(config::values().filename, "korvane.ini");
        EXPECT_EQ(desktop->messages, c.messages);
        for (int i = 0; i < 256; ++i) {
            const QString want = c.elements.count(i) ? c.elements.at(i) : QString();
            ASSERT_EQ(element(i), want) << "element " << i;
        }
    }
}

TEST_F(ConfigTest, KeysAreFoundIgnoringCaseUpToTheFirstEmptyKey) {
    load(lines({"minport", "2:Unit - ALSA", "BASEFONT", "", "", "", "Moutport", "3:Unit - ALSA"}));
    struct Case {
        const char* key;
        int index;
        bool found;
        const char* string;
        const char* font;
    } cases[] = {
        {"Minport", 0, true, "2:Unit - ALSA", "2:Unit - ALSA"},
        {"MINPORT", 0, true, "2:Unit - ALSA", "2:Unit - ALSA"},
        {"basefont", 1, true, "", "Tahoma"},      // present, empty value
        {"Moutport", 2, false, "", "Tahoma"},     // behind the empty key of pair 2
        {"Nothing", 2, false, "", "Tahoma"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(config::findconfig(c.key), c.index);
        EXPECT_EQ(config::values().cfound, c.found);
        EXPECT_EQ(config::getstring(c.key), c.string);
        EXPECT_EQ(config::getfont(c.key), c.font);
    }
    config::putstring(QStringLiteral("basefont"), QStringLiteral("Courier"));
    EXPECT_EQ(config::getfont(QStringLiteral("basefont")), "Courier");
}

struct PutCase {
    const char* name;
    QStringList before;  // the file at start, CRLF line ends, so any rewrite shows
    const char* key;
    const char* value;
    std::map<int, QString> table;  // elements expected afterwards (others empty)
    bool rewritten;
};

TEST_F(ConfigTest, APutRewritesTheWholeFileOnlyWhenTheValueChanges) {
    const PutCase cases[] = {
        {"new value, key in other case", {"minport", "1:A - ALSA"}, "Minport", "2:B - ALSA",
         {{0, "Minport"}, {1, "2:B - ALSA"}}, true},
        {"same value in other case", {"Minport", "1:A - ALSA"}, "MINPORT", "1:a - alsa",
         {{0, "MINPORT"}, {1, "1:A - ALSA"}}, false},
        {"same value", {"Minport", "1:A - ALSA"}, "Minport", "1:A - ALSA", {{0, "Minport"}, {1, "1:A - ALSA"}}, false},
        {"new key, empty value", {"Minport", "1:A - ALSA"}, "Moutport", "",
         {{0, "Minport"}, {1, "1:A - ALSA"}, {2, "Moutport"}}, false},
        {"new key", {"Minport", "1:A - ALSA"}, "Moutport", "3:C - ALSA",
         {{0, "Minport"}, {1, "1:A - ALSA"}, {2, "Moutport"}, {3, "3:C - ALSA"}}, true},
        {"first line empty: pair 0 taken", {"", "", "Minport", "1:A - ALSA"}, "Moutport", "3:C - ALSA",
         {{0, "Moutport"}, {1, "3:C - ALSA"}, {2, "Minport"}, {3, "1:A - ALSA"}}, true},
    };
    for (const PutCase& c : cases) {
        SCOPED_TRACE(c.name);
        config::initModule();
        const QByteArray before = lines(c.before, "\r\n");
        load(before);
        config::putstring(c.key, c.value);
        for (int i = 0; i < 256; ++i) {
            const QString want = c.table.count(i) ? c.table.at(i) : QString();
            ASSERT_EQ(element(i), want) << "element " << i;
        }
        EXPECT_EQ(readFile(configFilePath()), c.rewritten ? savedFile(c.table) : before);
    }
}

TEST_F(ConfigTest, AFullTableTakesNoNewKeyAndKeepsItsPairs) {
    QStringList full;
    for (int i = 0; i < 128; ++i) full << QStringLiteral("key%1").arg(i) << QStringLiteral("v%1").arg(i);
    const QByteArray before = lines(full);
    load(before);
    EXPECT_EQ(config::getstring(QStringLiteral("Minport")), "");
    EXPECT_EQ(config::getstring(QStringLiteral("KEY127")), "v127");
    config::putstring(QStringLiteral("Minport"), QStringLiteral("2:B - ALSA"));
    EXPECT_EQ(element(0), "key0");
    EXPECT_EQ(element(1), "v0");
    EXPECT_EQ(config::getstring(QStringLiteral("key0")), "v0");
    EXPECT_EQ(readFile(configFilePath()), before);
}

TEST_F(ConfigTest, FirstRunCreatesThe256LineFileWithTheFirstValue) {
    config::initconfig(QStringLiteral("korvane"));
    EXPECT_EQ(desktop->messages, QStringList{"config file missing"});
    config::putstring(QStringLiteral("Moutport"), QStringLiteral("1:Unit 1 - ALSA"));
    const QByteArray written = readFile(configFilePath());
    EXPECT_EQ(written.count('\n'), 256);
    EXPECT_EQ(written, savedFile({{0, "Moutport"}, {1, "1:Unit 1 - ALSA"}}));
    EXPECT_EQ(desktop->messages.size(), 1);
}

TEST_F(ConfigTest, ASaveDropsLinesAfterThe256thAndReadsBackWhatItWrote) {
    QStringList l300;
    for (int i = 0; i < 300; ++i) l300 << QStringLiteral("line%1").arg(i);
    l300[1] = QStringLiteral("Ünïcode ½ value");
    load(lines(l300));
    config::saveconfig();
    std::map<int, QString> first256;
    for (int i = 0; i < 256; ++i) first256[i] = l300[i];
    EXPECT_EQ(readFile(configFilePath()), savedFile(first256));

    const auto saved = config::values().parray;
    config::initModule();
    config::initconfig(QStringLiteral("korvane"));
    EXPECT_EQ(config::values().parray, saved);
}

TEST_F(ConfigTest, WithoutItsFolderStartUpReportsItAndTheFirstSaveCreatesIt) {
    freshConfigFolder(false);
    config::initconfig(QStringLiteral("korvane"));
    EXPECT_EQ(desktop->messages, QStringList{"config directory missing"});
    config::putstring(QStringLiteral("Minport"), QStringLiteral("2:B - ALSA"));
    EXPECT_EQ(readFile(configFilePath()), savedFile({{0, "Minport"}, {1, "2:B - ALSA"}}));
}

TEST_F(ConfigTest, AFileThatCannotBeWrittenIsLeftAloneAndNothingIsShown) {
    QDir().mkpath(configFilePath());  // a folder where the file should be
    config::initconfig(QStringLiteral("korvane"));
    config::putstring(QStringLiteral("Minport"), QStringLiteral("2:B - ALSA"));
    EXPECT_EQ(config::getstring(QStringLiteral("Minport")), "2:B - ALSA");
    EXPECT_TRUE(QFileInfo(configFilePath()).isDir());
    EXPECT_TRUE(desktop->messages.isEmpty());
}

// A disk that fills up during the save: the write fails part way, the previous file stays whole,
// no half-written file is left beside it, and the next save that can write writes everything.
TEST_F(ConfigTest, ASaveThatFailsPartWayLeavesThePreviousFileWhole) {
    const QByteArray before = lines({"Minport", "1:A - ALSA", "Moutport", "1:A - ALSA"});
    load(before);

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 40;  // less than the 256 lines of a save
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    config::putstring(QStringLiteral("Minport"), QStringLiteral("2:B - ALSA"));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(readFile(configFilePath()), before);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"korvane.ini"});
    EXPECT_EQ(config::getstring(QStringLiteral("Minport")), "2:B - ALSA");
    EXPECT_TRUE(desktop->messages.isEmpty());

    config::putstring(QStringLiteral("Moutport"), QStringLiteral("3:C - ALSA"));
    EXPECT_EQ(readFile(configFilePath()),
              savedFile({{0, "Minport"}, {1, "2:B - ALSA"}, {2, "Moutport"}, {3, "3:C - ALSA"}}));
}

// A line ending in CRs before its line end (a file converted to CRLF twice, or edited by hand):
// what the loader reads is what a save writes and the next start reads back.
TEST_F(ConfigTest, ValuesReadBackUnchangedAfterASaveWhateverTheirLineEnds) {
    load("Minport\r\n1:A - ALSA\r\r\nbasefont\r\r\r\nCourier\r\r\nMoutport\n2:B - ALSA\r\nkey\rwith\rCRs\nx\r\r");
    EXPECT_EQ(element(1), "1:A - ALSA");
    EXPECT_EQ(element(2), "basefont");
    EXPECT_EQ(element(3), "Courier");
    const auto loaded = config::values().parray;

    config::putstring(QStringLiteral("Moutport"), QStringLiteral("3:C - ALSA"));
    config::initModule();
    config::initconfig(QStringLiteral("korvane"));
    for (int i = 0; i < 256; ++i) {
        if (i == 5) continue;
        EXPECT_EQ(element(i), loaded[i]) << "element " << i;
    }
    EXPECT_EQ(element(5), "3:C - ALSA");
    EXPECT_EQ(element(6), "key\rwith\rCRs");
}

// A named pipe in place of the file: opening it would wait for a writer without end, and the main
// window would never appear. It is a file that cannot be opened: empty table, nothing written.
TEST_F(ConfigTest, ANamedPipeInPlaceOfTheFileIsAFileThatCannotBeOpened) {
    ASSERT_TRUE(makeFifo(configFilePath()));
    {
        Watchdog guard(1, "loading and saving a named pipe as the configuration file");
        config::initconfig(QStringLiteral("korvane"));
        for (const QString& element : config::values().parray) ASSERT_TRUE(element.isEmpty());
        config::putstring(QStringLiteral("Minport"), QStringLiteral("2:B - ALSA"));
    }
    EXPECT_EQ(config::getstring(QStringLiteral("Minport")), "2:B - ALSA");
    const QFileInfo pipe(configFilePath());
    EXPECT_TRUE(pipe.exists() && !pipe.isFile() && !pipe.isDir());
    EXPECT_TRUE(desktop->messages.isEmpty());
}

// The user's own file kept in a folder they may not write to: no copy can be made beside the
// file, so the save writes it in place. Root may write anywhere: run as root, the saves run in a
// child process that has become the unprivileged user "nobody".
class InPlaceSave : public ConfigTest {
protected:
    enum Exit { Done = 0, NoDrop = 77, NoCase = 78, NoMount = 79, NoNamespace = 80 };

    // Runs `prepare` and then `save` (as "nobody" when run as root) in a child process, with the
    // folder read-only and the file writable by all; returns the child's exit code. What the
    // child writes to `report` reaches `reported`.
    int runInChild(const std::function<int()>& prepare, const std::function<void(int report)>& save) {
        const QString home = QDir::homePath();
        const auto homeMode = QFile(home).permissions();
        // The test program's own home folder must let the child reach the file.
        EXPECT_TRUE(QFile(home).setPermissions(homeMode | kSearch));
        int pipeEnds[2];
        EXPECT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(pipeEnds[0]);
            if (const int code = prepare(); code != Done) _exit(code);
            if (!QFile(folder).setPermissions(kReadOnlyFolder) || !QFile(configFilePath()).setPermissions(kAll))
                _exit(NoCase);
            constexpr uid_t nobody = 65534;
            if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0))
                _exit(NoDrop);
            // Without write access to the file itself there is nothing this case could show.
            if (access(QFile::encodeName(configFilePath()).constData(), W_OK) != 0 ||
                access(QFile::encodeName(folder).constData(), W_OK) == 0)
                _exit(NoCase);
            save(pipeEnds[1]);
            _exit(Done);
        }
        close(pipeEnds[1]);
        char buffer[4096];
        for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) reported.append(buffer, n);
        close(pipeEnds[0]);
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        QFile(folder).setPermissions(kReadOnlyFolder | QFileDevice::WriteOwner);
        QFile(home).setPermissions(homeMode);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // In the child: a mount namespace of its own, seen by it alone and gone with it. Without root,
    // a user namespace of its own grants it, with this user's ids mapped to themselves.
    static int ownMountNamespace() {
        if (geteuid() == 0) return unshare(CLONE_NEWNS) == 0 ? Done : NoMount;
        const auto writeProc = [](const char* path, const std::string& text) {
            const int fd = ::open(path, O_WRONLY);
            const bool ok = fd >= 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
            if (fd >= 0) ::close(fd);
            return ok;
        };
        const std::string uid = std::to_string(geteuid()), gid = std::to_string(getegid());
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeProc("/proc/self/setgroups", "deny") ||
            !writeProc("/proc/self/uid_map", uid + " " + uid + " 1") ||
            !writeProc("/proc/self/gid_map", gid + " " + gid + " 1"))
            return NoNamespace;
        return Done;
    }
    // The capabilities a user namespace grants would let the save write to the read-only folder.
    static bool dropCapabilities() {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
        return syscall(SYS_capset, &header, none) == 0;
    }
    // The child's report: the file as it is now, behind its length.
    static void reportFile(int report) {
        const QByteArray bytes = readFile(configFilePath());
        const qint32 size = bytes.size();
        if (write(report, &size, sizeof size) != sizeof size || write(report, bytes.constData(), size) != size)
            _exit(NoCase);
    }
    // The reports in order.
    QList<QByteArray> reports() const {
        QList<QByteArray> out;
        for (qsizetype at = 0; at + 4 <= reported.size();) {
            qint32 size;
            std::memcpy(&size, reported.constData() + at, sizeof size);
            out << reported.mid(at + 4, size);
            at += 4 + size;
        }
        return out;
    }

    static constexpr auto kSearch = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    static constexpr auto kReadOnlyFolder =
        QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther | kSearch;
    static constexpr auto kAll = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                 QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // Why a case could not be set up here, if it could not.
    static std::optional<const char*> notRun(int code) {
        switch (code) {
            case NoDrop: return "cannot become the user nobody (65534) to lose write access";
            case NoCase: return "as this user the file cannot be written or its folder can";
            case NoMount: return "cannot mount a small tmpfs in a mount namespace of its own";
            case NoNamespace:
                return "not root, and no user namespace may be made here (as `unshare -Urm` makes one) "
                       "to mount a small tmpfs in";
            default: return std::nullopt;
        }
    }
    QByteArray reported;
};

TEST_F(InPlaceSave, AFileInAFolderThatCannotBeWrittenIsSavedInPlace) {
    const int code = runInChild([&] {
        load(lines({"Minport", "1:A - ALSA"}));
        return Done;
    }, [](int) { config::putstring(QStringLiteral("Minport"), QStringLiteral("2:B - ALSA")); });
    if (const auto why = notRun(code)) GTEST_SKIP() << *why;
    ASSERT_EQ(code, Done);
    EXPECT_EQ(readFile(configFilePath()), savedFile({{0, "Minport"}, {1, "2:B - ALSA"}}));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"korvane.ini"});
}

// The same on a disk filled to its last block: a save that needs one more block leaves the
// previous file byte for byte, and a save that fits in the blocks the file has is written whole.
TEST_F(InPlaceSave, OnAFullDiskASaveThatDoesNotFitLeavesThePreviousFile) {
    // 4,090 bytes: one page of the tmpfs with 6 to spare.
    const QString port = "1:" + QString(3818, QLatin1Char('A')) + " - ALSA";
    const QByteArray before = savedFile({{0, "Minport"}, {1, port}});
    ASSERT_EQ(before.size(), 4090);
    const QString grown = port + "BBBBBBBBBBBBBBBB";  // 4,106 bytes: a second page
    const QString shorter = "2:" + QString(3700, QLatin1Char('C')) + " - ALSA";

    const int code = runInChild([&] {
        if (const int code = ownMountNamespace(); code != Done) return code;
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k,mode=0755") != 0 ||
            (geteuid() != 0 && !dropCapabilities()))
            return int(NoMount);
        load(before);
        // Fill what is left, to the last byte.
        const int fill = ::open(QFile::encodeName(folder + "/fill").constData(), O_WRONLY | O_CREAT, 0600);
        static const char page[4096] = {};
        while (write(fill, page, sizeof page) == sizeof page) {}
        while (write(fill, page, 1) == 1) {}
        ::close(fill);
        return int(Done);
    }, [&](int report) {
        config::putstring(QStringLiteral("Minport"), grown);
        reportFile(report);
        config::putstring(QStringLiteral("Minport"), shorter);
        reportFile(report);
    });
    if (const auto why = notRun(code)) GTEST_SKIP() << *why;
    ASSERT_EQ(code, Done);
    const QList<QByteArray> files = reports();
    ASSERT_EQ(files.size(), 2);
    EXPECT_TRUE(files[0] == before) << "left " << files[0].size() << " bytes of " << before.size();
    EXPECT_TRUE(files[1] == savedFile({{0, "Minport"}, {1, shorter}})) << files[1].size() << " bytes";
}

}  // namespace
}  // namespace korvane::test
