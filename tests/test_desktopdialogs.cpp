// The desktop's own dialogs, as the program shows them with the Qt host (Qt's widget dialogs
// here): they open over the program's window the user works in, the file dialogs start in the
// documents folder with only the suggested name, and a save over an existing file is asked about
// once, about the file actually written: by the dialog, or by the program where it adds the
// extension itself.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>

#include "app/host.h"
#include "app/menubar1.h"
#include "mainwindow/main.h"
#include "midi/midiio.h"
#include "support/apphome.h"
#include "support/fixture.h"
#include "support/mainwindow_print.h"
#include "support/watchdog.h"

namespace korvane::test {
namespace {

// What a dialog showed when it came up.
struct Shown {
    QString kind;  // "file" or "message"
    QWidget* parent = nullptr;   // may be gone by the time it is looked at
    bool overFileDialog = false;  // the parent is a file dialog
    bool modal = false;
    QString folder;  // file dialogs: the folder shown
    QString name;    // file dialogs: the name field; message boxes: the text
};

class DesktopDialogs : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        start();
        setHost(std::make_unique<QtDesktopHost>());
        desktop = nullptr;
        answerDialogs();
    }

    void TearDown() override {
        poller_.stop();
        EXPECT_TRUE(steps_.empty()) << steps_.size() << " answers were not asked for";
        AppFixture::TearDown();
    }

    // The user's next answer to the next dialog that comes up: called with the dialog.
    using Answer = std::function<void(QWidget*)>;
    void then(Answer answer) { steps_.push_back(std::move(answer)); }

    static Answer type(const QString& name) {
        return [name](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr) << "not a file dialog";
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
            static_cast<QDialog*>(dialog)->accept();  // as the Save or Open button does
        };
    }
    static Answer cancel() {
        return [](QWidget* w) { static_cast<QDialog*>(w)->reject(); };
    }
    static Answer press(QMessageBox::StandardButton button) {
        return [button](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr) << "not a message box";
            box->button(button)->click();
        };
    }

    void activate(QWidget* w) {
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }

    // File > Save or File > Load, as the menu or its shortcut gives it.
    static void menu(const char* item) { MenuBar1::instance()->item(QString::fromLatin1(item))->trigger(); }

    // File > Save with `name` typed, the question that follows answered No, then cancelled.
    void saveAnsweringNo(const QString& name) {
        shown.clear();
        then(type(name));
        then(press(QMessageBox::No));
        then(cancel());
        menu("FileSave");
    }

    std::vector<Shown> shown;

private:
    // Answers each modal dialog once it is up, outside the poll (an answer may open the next
    // dialog modally); a dialog nobody expected is cancelled and fails the test. A dialog is taken
    // as up once it is seen on two polls in a row: the file dialog whose own question has just
    // been answered Yes is the modal one for a moment, until it closes.
    void answerDialogs() {
        poller_.setInterval(10);
        QObject::connect(&poller_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == answering_ || !modal->isVisible() || modal != candidate_) {
                candidate_ = modal;
                return;
            }
            candidate_ = nullptr;
            answering_ = modal;
            shown.push_back(describe(modal));
            Answer answer = steps_.empty() ? cancel() : std::move(steps_.front());
            if (steps_.empty()) ADD_FAILURE() << "an unexpected dialog: " << shown.back().name.toStdString();
            else steps_.pop_front();
            QTimer::singleShot(0, modal, [this, modal, answer] {
                answering_ = nullptr;
                answer(modal);
            });
        });
        poller_.start();
    }

    static Shown describe(QWidget* w) {
        Shown s;
        s.parent = w->parentWidget();
        s.overFileDialog = qobject_cast<QFileDialog*>(s.parent) != nullptr;
        s.modal = w->isModal();
        if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
            s.kind = QStringLiteral("file");
            s.folder = dialog->directory().absolutePath();
            s.name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
            s.kind = QStringLiteral("message");
            s.name = box->text();
        }
        return s;
    }

    QTimer poller_;
    QPointer<QWidget> candidate_;
    QWidget* answering_ = nullptr;
    std::deque<Answer> steps_;
};

TEST_F(DesktopDialogs, SaveAsksOnceAboutTheFileWrittenAndNoLeavesItAsItWas) {
    Watchdog watchdog(60, "a dialog was never answered");
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    const QString kept = dir.filePath("sub/PLK1.tqt");
    const QString other = dir.filePath("sub/PLK1.v2.tqt");
    writeFile(kept, "settings one\n");
    writeFile(other, "settings two\n");
    writeFile(dir.filePath("PLK1.tqt"), "elsewhere\n");
    activate(&window());
    const auto question = [](const QString& file) {
        return QDir::toNativeSeparators(file) + " already exists.\nDo you want to replace it?";
    };

    // A name typed without its extension, in another folder than the one the dialog started in:
    // the dialog has nothing to ask, the program asks once, over the main window, naming the file
    // in full. No goes back to the dialog in that folder with the name as typed; then cancelled.
    saveAnsweringNo(dir.filePath("sub/PLK1"));
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].kind, "message");
    EXPECT_EQ(shown[1].name, question(kept));
    EXPECT_EQ(shown[1].parent, &window());
    EXPECT_TRUE(shown[1].modal);
    EXPECT_EQ(shown[2].kind, "file");
    EXPECT_EQ(shown[2].folder, dir.filePath("sub"));
    EXPECT_EQ(shown[2].name, "PLK1");
    EXPECT_EQ(readFile(kept), "settings one\n");

    // A name with another suffix gets ".tqt" after the dialog: asked about all the same.
    saveAnsweringNo(dir.filePath("sub/PLK1.v2"));
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].name, question(other));
    EXPECT_EQ(shown[2].name, "PLK1.v2");

    // The name with its extension: the dialog asks, over itself, and the program does not.
    saveAnsweringNo(dir.filePath("sub/PLK1.tqt"));
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].kind, "message");
    EXPECT_EQ(shown[1].name, "PLK1.tqt already exists.\nDo you want to replace it?");
    EXPECT_TRUE(shown[1].overFileDialog) << "not the dialog's own question";
    EXPECT_EQ(shown[2].kind, "file");
    EXPECT_EQ(readFile(kept), "settings one\n");
    EXPECT_EQ(readFile(other), "settings two\n");
    EXPECT_EQ(QDir(dir.filePath("sub")).entryList(QDir::Files), QStringList({"PLK1.tqt", "PLK1.v2.tqt"}));

    // Yes, to the dialog's question or the program's, replaces only that file; a new name is
    // created without a question; Cancel writes nothing.
    shown.clear();
    then(type(dir.filePath("sub/PLK1")));
    then(press(QMessageBox::Yes));
    menu("FileSave");
    then(type(dir.filePath("sub/PLK1.v2.tqt")));
    then(press(QMessageBox::Yes));
    menu("FileSave");
    then(type(dir.filePath("sub/Fresh")));
    menu("FileSave");
    then(cancel());
    menu("FileSave");
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[1].parent, &window());
    EXPECT_TRUE(shown[3].overFileDialog);
    EXPECT_EQ(shown[4].kind, "file");
    EXPECT_EQ(readFile(kept), "");
    EXPECT_EQ(readFile(other), "");
    EXPECT_EQ(readFile(dir.filePath("sub/Fresh.tqt")), "");
    EXPECT_EQ(readFile(dir.filePath("PLK1.tqt")), "elsewhere\n");
    EXPECT_EQ(QDir(dir.filePath("sub")).entryList(QDir::Files), QStringList({"Fresh.tqt", "PLK1.tqt", "PLK1.v2.tqt"}));

    // A folder in the way of the name written cannot be replaced: not asked about, and the save
    // says it could not be made, over the main window.
    ASSERT_TRUE(QDir(dir.path()).mkpath("sub/Folder.tqt"));
    shown.clear();
    then(type(dir.filePath("sub/Folder")));
    then(press(QMessageBox::Ok));
    menu("FileSave");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].name, "The file could not be saved: " + QDir::toNativeSeparators(dir.filePath("sub/Folder.tqt")));
    EXPECT_EQ(shown[1].parent, &window());
    EXPECT_TRUE(QFileInfo(dir.filePath("sub/Folder.tqt")).isDir());
}

TEST_F(DesktopDialogs, DialogsOpenOverTheWindowInUseAndStartInTheDocumentsFolder) {
    Watchdog watchdog(60, "a dialog was never answered");
    const QString home = QDir::homePath();
    const QString documents = home + "/Documents";
    QDir(documents).removeRecursively();
    activate(&window());

    // Without a documents folder they start at home; with one, there.
    for (const QString& folder : {home, documents}) {
        SCOPED_TRACE(folder.toStdString());
        QDir().mkpath(folder);
        shown.clear();
        for (int i = 0; i < 3; ++i) then(cancel());
        window().kenabsw()->click();
        window().kfile()->click();
        menu("FileSave");
        menu("FileLoad");
        ASSERT_EQ(shown.size(), 3u);
        const char* names[] = {"", "PLK1.tqt", "plk1.tqt"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(shown[i].kind, "file");
            EXPECT_EQ(shown[i].parent, &window());
            EXPECT_TRUE(shown[i].modal);
            EXPECT_EQ(shown[i].folder, folder);
            EXPECT_EQ(shown[i].name, names[i]);
        }
    }
    QDir(documents).removeRecursively();

    // A message box goes over the window in use: here the port window.
    shown.clear();
    activate(&port());
    then(press(QMessageBox::Ok));
    host().messageBox(QStringLiteral("bad input port -9999"));
    // With none of the program's windows active (a message from a timer), over the main window.
    QApplication::setActiveWindow(nullptr);
    then(press(QMessageBox::Ok));
    host().messageBox(QStringLiteral("outlong error: -9999"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].parent, &port());
    EXPECT_EQ(shown[1].parent, &window());
    EXPECT_TRUE(shown[0].modal);
    EXPECT_TRUE(shown[1].modal);
}

}  // namespace
}  // namespace korvane::test
