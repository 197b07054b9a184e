// The safety net around an open book: who may write it, what its backups keep, when a
// change on disk shows, and the tool keeping out of a book the program holds.
#include "app/BookSafety.h"
#include "app/DocumentWindows.h"
#include "app/FileMenuHdl.h"
#include "app/MainFrm.h"
#include "data/Backups.h"
#include "data/DataMdl.h"
#include "data/DocumentFile.h"
#include "data/LockFile.h"
#include "platform/OutputFiles.h"
#include "platform/ScriptedDialogService.h"
#include "platform/Text.h"
#include "reports/BudgetRpt.h"
#include "reports/LogRpt.h"
#include "reports/ReportPreview.h"
#include "reports/SigrisisRpt.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

static void initResources()
{
    Q_INIT_RESOURCE(tamisko);
}

using namespace tamisko;
using namespace Qt::StringLiterals;
using Kind = ScriptedDialogService::Kind;

namespace {

const QString kSample = QStringLiteral(TAMISKO_SAMPLES_DIR "/household-2021-2023.tmk");
const QString kProtectedSample =
    QStringLiteral(TAMISKO_SAMPLES_DIR "/household-2021-2023-protected.tmk");
const QString kSampleJson = QStringLiteral(TAMISKO_SAMPLES_DIR "/household-2021-2023.json");
const QString kTitle = u"Οι ταμίσκες μου - "_s;

std::string native(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeContents(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The scripted answers, with something done to the book while the password is typed.
class PromptHookDialogs final : public DialogService
{
public:
    explicit PromptHookDialogs(ScriptedDialogService& scripted) : scripted_(scripted) {}

    std::function<void()> whilePasswordIsTyped;

    QMessageBox::StandardButton message(const MessageRequest& request) override
    {
        return scripted_.message(request);
    }
    std::optional<QString> openFileName(const FileDialogRequest& request) override
    {
        return scripted_.openFileName(request);
    }
    std::optional<QString> saveFileName(const FileDialogRequest& request) override
    {
        return scripted_.saveFileName(request);
    }
    std::optional<QString> promptText(const TextPromptRequest& request) override
    {
        return scripted_.promptText(request);
    }
    std::optional<int> chooseRow(const ChoiceRequest& request) override
    {
        return scripted_.chooseRow(request);
    }
    bool askPassword(std::string& password, const PasswordEntryRequest& request) override
    {
        if (whilePasswordIsTyped)
            whilePasswordIsTyped();
        return scripted_.askPassword(password, request);
    }
    bool changePassword(std::string& password, const PasswordChangeRequest& request) override
    {
        return scripted_.changePassword(password, request);
    }

private:
    ScriptedDialogService& scripted_;
};

// The effective user "nobody" for a while, when the test runs as the administrator,
// whom file permissions do not bind.
class AsUnprivilegedUser
{
public:
    AsUnprivilegedUser()
    {
        if (::geteuid() == 0)
            switched_ = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
    }
    ~AsUnprivilegedUser()
    {
        if (switched_) {
            (void)!::seteuid(0);
            (void)!::setegid(0);
        }
    }
    AsUnprivilegedUser(const AsUnprivilegedUser&) = delete;
    AsUnprivilegedUser& operator=(const AsUnprivilegedUser&) = delete;

private:
    bool switched_ = false;
};

class SafetyNetTest : public ::testing::Test
{
protected:
    SafetyNetTest() : hooked(dialogs), scope(hooked)
    {
        initResources();
        qputenv("XDG_DATA_HOME", dir.filePath(u"data"_s).toLocal8Bit());
        qputenv("XDG_STATE_HOME", dir.filePath(u"state"_s).toLocal8Bit());
        form = std::make_unique<MainForm>(RegionalSettings::greek());
        form->setDataModule(data);
        form->FMH->ProfileDir = dir.path() + u'/';
        form->FMH->Arguments = {u"tamisko"_s};
        form->Placement.setIniFileName(dir.filePath(u"Tamisko.ini"_s));
    }

    QString book(const QString& name = u"household.tmk"_s, const QString& sample = kSample) const
    {
        const QString path = dir.filePath(name);
        if (!QFile::exists(path))
            QFile::copy(sample, path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    void open(const QString& path)
    {
        dialogs.answerFile(path);
        form->Open->trigger();
    }

    void addMovement(double payment)
    {
        data.LogTable.append();
        data.LogTable.fieldByName("Date").setAsFloat(45000);
        data.LogTable.fieldByName("CatNum").setAsInteger(3);
        data.LogTable.fieldByName("Pliromi").setAsFloat(payment);
        data.LogTable.post();
    }

    QString backups() const { return dir.filePath(u"data/tamisko/backups"_s); }
    std::vector<Backup> backupsOf(const QString& path) const
    {
        return BackupFolder(native(backups())).list(native(path));
    }

    // tamisko-tool create over the book, as another program would.
    std::pair<int, QString> toolCreate(const QString& target) const
    {
        QProcess tool;
        tool.start(QStringLiteral(TAMISKO_TOOL_PATH), {u"create"_s, kSampleJson, target});
        tool.waitForFinished(-1);
        return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardError())};
    }

    QTemporaryDir dir;
    ScriptedDialogService dialogs;
    PromptHookDialogs hooked;
    ScopedDialogService scope;
    DataMod data;
    std::unique_ptr<MainForm> form;
};

struct LinkCase
{
    const char* what;
    bool programThroughLink;
    bool toolThroughLink;
};

class BookBehindALink : public SafetyNetTest, public ::testing::WithParamInterface<LinkCase>
{};

// Whichever name each of them uses, the program and the tool meet at one lock.
TEST_P(BookBehindALink, TheToolRefusesABookTheProgramHolds)
{
    const LinkCase& c = GetParam();
    const QString real = book();
    const QString link = dir.filePath(u"shortcut.tmk"_s);
    ASSERT_TRUE(QFile::link(real, link));
    const QByteArray before = contents(real);

    open(c.programThroughLink ? link : real);
    ASSERT_TRUE(form->windowTitle().startsWith(kTitle)) << c.what;
    const auto [status, error] = toolCreate(c.toolThroughLink ? link : real);

    EXPECT_EQ(status, 1) << c.what << ": " << error.toStdString();
    EXPECT_TRUE(error.contains(u"το βιβλίο είναι ανοιχτό στο"_s)) << error.toStdString();
    EXPECT_EQ(contents(real), before) << c.what;
    EXPECT_TRUE(QFileInfo(link).isSymLink());

    // Once the program lets go, the tool writes it.
    form->New->trigger();
    EXPECT_EQ(toolCreate(c.toolThroughLink ? link : real).first, 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Names, BookBehindALink,
                         ::testing::Values(LinkCase{"program by link, tool by name", true, false},
                                           LinkCase{"program by name, tool by link", false, true},
                                           LinkCase{"both by link", true, true}));

TEST_F(SafetyNetTest, ABookTheUserMayNotWriteOpensReadOnlyWithoutItsLock)
{
    const QString path = book();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    // The folder would let a save replace it.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    {
        const AsUnprivilegedUser nobody;
        open(path);
        form->safety().recovery().waitForIdle();
    }
    EXPECT_EQ(form->windowTitle(), kTitle + u"household (μόνο ανάγνωση)"_s);
    EXPECT_FALSE(form->Save->isEnabled());
    EXPECT_TRUE(form->SaveAs->isEnabled());
    EXPECT_EQ(dialogs.questions().size(), 1u) << "the open dialog only";
    EXPECT_FALSE(QFile::exists(dir.filePath(u".household.tmk.lock"_s)));
}

TEST_F(SafetyNetTest, SavesThatWriteTheSameBytesKeepNoBackup)
{
    const QString path = book();
    const QByteArray original = contents(path);
    open(path);
    for (int i = 0; i < 10; ++i)
        form->Save->trigger();
    EXPECT_TRUE(backupsOf(path).empty()) << "ten saves of an unchanged book";

    addMovement(3);
    form->Save->trigger();
    form->Save->trigger();
    const auto kept = backupsOf(path);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(contents(QFile::decodeName(kept[0].path.c_str())), original);
}

struct SaveOutcomeCase
{
    const char* what;
    std::optional<QByteArray> written; // nothing: the save failed
    bool backupKept;
};

class SaveOutcome : public SafetyNetTest, public ::testing::WithParamInterface<SaveOutcomeCase>
{};

// The backup of the replaced version is written while the save runs, and kept only for
// a save that succeeded with other bytes.
TEST_P(SaveOutcome, DecidesWhetherTheReplacedVersionIsKept)
{
    const SaveOutcomeCase& c = GetParam();
    const QString path = dir.filePath(u"book.tmk"_s);
    writeContents(path, "!old");
    BookSafety safety({}, backups(), dir.filePath(u"recovery"_s));
    ASSERT_TRUE(safety.prepareSave(path));
    if (c.written) {
        const FileFingerprint written = ReplaceFileContents(
            native(path), std::span(reinterpret_cast<const uint8_t*>(c.written->data()),
                                    static_cast<size_t>(c.written->size())));
        safety.saved(path, path, written);
    } else {
        safety.saveFailed();
    }
    const auto kept = backupsOf(path);
    EXPECT_EQ(kept.size(), c.backupKept ? 1u : 0u) << c.what;
    if (c.backupKept && !kept.empty()) {
        EXPECT_EQ(contents(QFile::decodeName(kept[0].path.c_str())), "!old");
    }
    EXPECT_TRUE(dialogs.questions().empty()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Outcomes, SaveOutcome,
                         ::testing::Values(SaveOutcomeCase{"failed", std::nullopt, false},
                                           SaveOutcomeCase{"same bytes", QByteArray("!old"), false},
                                           SaveOutcomeCase{"other bytes", QByteArray("!new"),
                                                           true}));

TEST_F(SafetyNetTest, AChangeWhileTheBookIsBeingOpenedShowsAtTheNextSave)
{
    const QString path = book(u"protected.tmk"_s, kProtectedSample);
    const QByteArray theirs = contents(kSample);
    // Someone else writes the book after the program read it, before it is open.
    hooked.whilePasswordIsTyped = [&] {
        writeContents(path, theirs);
    };
    dialogs.answerFile(path);
    dialogs.answerPassword("δοκιμή");
    form->Open->trigger();
    hooked.whilePasswordIsTyped = nullptr;
    ASSERT_EQ(form->windowTitle(), kTitle + u"protected"_s);

    addMovement(7);
    dialogs.answerButton(QMessageBox::Cancel);
    form->Save->trigger();
    EXPECT_EQ(dialogs.lastQuestion().caption, u"Ταμίσκες"_s);
    EXPECT_TRUE(dialogs.lastQuestion().text.contains(u"άλλαξε στο δίσκο"_s))
        << dialogs.lastQuestion().text.toStdString();
    EXPECT_EQ(contents(path), theirs) << "their version stays";
}

TEST_F(SafetyNetTest, WhatIsWrittenFromAProtectedBookIsTheOwnersAlone)
{
    struct NoViewer final : report::ReportViewer
    {
        void show(const report::ReportLayout&, const QString&) override {}
    } viewer;
    LogReport logReport{viewer};
    SigrisisReport sigrisisReport{viewer};
    BudgetReport budgetReport{viewer};
    registerDocumentWindows(*form, data, logReport, sigrisisReport, budgetReport);

    dialogs.answerFile(book(u"protected.tmk"_s, kProtectedSample));
    dialogs.answerPassword("δοκιμή");
    form->Open->trigger();
    ASSERT_EQ(form->windowTitle(), kTitle + u"protected"_s);
    EXPECT_EQ(outputFilePermissions(), std::optional<unsigned>(0600));
    form->New->trigger();
    EXPECT_EQ(outputFilePermissions(), std::nullopt);
    setProtectedDocumentTest({});
}

struct ForeignLockCase
{
    const char* what;
    std::function<QByteArray()> content; // of the lock file found beside the book
    int ageMinutes;
    bool asks; // "Σε χρήση"; otherwise the lock is taken over without a word
};

class ForeignLock : public SafetyNetTest, public ::testing::WithParamInterface<ForeignLockCase>
{};

TEST_P(ForeignLock, IsTakenOverOnlyWhenItsHolderIsSurelyGone)
{
    const ForeignLockCase& c = GetParam();
    const QString path = book();
    const QString lockPath = dir.filePath(u".household.tmk.lock"_s);
    writeContents(lockPath, c.content());
    const auto age = std::chrono::file_clock::now() - std::chrono::minutes(c.ageMinutes);
    std::filesystem::last_write_time(native(lockPath), age);

    dialogs.answerFile(path);
    dialogs.answerButton(QMessageBox::Cancel);
    form->Open->trigger();
    EXPECT_EQ(dialogs.questions().size(), c.asks ? 2u : 1u) << c.what;
    if (c.asks) {
        EXPECT_EQ(dialogs.lastQuestion().caption, u"Σε χρήση"_s) << c.what;
        EXPECT_EQ(contents(lockPath), c.content()) << c.what;
    } else {
        EXPECT_EQ(readLockFile(native(lockPath))->pid, ::getpid()) << c.what;
    }
}

// Written by this machine's clone: the same machine id, another host name, and a process
// id that runs nothing here.
QByteArray lockOfAClone()
{
    QFile id(u"/etc/machine-id"_s);
    const QByteArray machineId = id.open(QIODevice::ReadOnly) ? id.readLine().trimmed() : "";
    return "999999999\ntamisko\nits-clone\n" + machineId + "\n00000000-0000\n";
}

INSTANTIATE_TEST_SUITE_P(Cases, ForeignLock,
                         ::testing::Values(ForeignLockCase{"a clone's", lockOfAClone, 0, true},
                                           ForeignLockCase{"an empty one, just written",
                                                           [] { return QByteArray(); }, 0, true},
                                           ForeignLockCase{"an empty one, after a power cut",
                                                           [] { return QByteArray(); }, 10,
                                                           false}));

} // namespace
