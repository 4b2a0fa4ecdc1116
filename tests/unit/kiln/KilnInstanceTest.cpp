// kiln's single instance in one process: what a start finds in the socket folder, a later start
// waiting in a visible window until the running burner ends, and a claim that fails being told.
#include "CBurnApp.h"
#include "CDlgWaitBurner.h"
#include "CSingleInstance.h"
#include "support/KilnTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace fs = std::filesystem;
using kilntest::ScratchDir;
using Claim = CSingleInstance::Claim;

namespace {

constexpr char kKey[] = "KilnInstanceTest";

QString Folder(const fs::path& path) {
    return QString::fromStdString(path.string());
}

CDlgWaitBurner* ShownWaitWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* wait = qobject_cast<CDlgWaitBurner*>(w); wait && wait->isVisible())
            return wait;
    return nullptr;
}

// Runs `step` once the wait window is up (polled, with a hang guard); the step fails the test
// when the window never came.
void WhenWaiting(std::function<void(CDlgWaitBurner&)> step) {
    auto tries = std::make_shared<int>(0);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [step, tries, poll] {
        if (CDlgWaitBurner* wait = ShownWaitWindow()) {
            step(*wait);
            return;
        }
        if (++*tries > 1000) {
            ADD_FAILURE() << "no wait window was shown";
            return;
        }
        QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
}

struct ClaimCase {
    const char* name;
    // Prepares the folder; `socket` is where the guard's socket lies in it.
    std::function<void(const fs::path& folder, const fs::path& socket)> prepare;
    bool folderExists;
    Claim expected;
};

const ClaimCase kClaimCases[] = {
    {"EmptyFolder", [](const fs::path&, const fs::path&) {}, true, Claim::Mine},
    // A burner that died leaves its socket file; nobody answers on it.
    {"SocketFileOfADeadBurner", [](const fs::path&, const fs::path& socket) { std::ofstream(socket) << ""; },
     true, Claim::Mine},
    {"FolderMissing", [](const fs::path&, const fs::path&) {}, false, Claim::Failed},
    // Something that is neither a socket nor removable stands where the socket goes.
    {"FolderInTheSocketsPlace",
     [](const fs::path&, const fs::path& socket) { fs::create_directories(socket / "x"); }, true,
     Claim::Failed},
};

class KilnInstanceClaimTest : public ::testing::TestWithParam<ClaimCase> {};

TEST_P(KilnInstanceClaimTest, ClaimsOrReportsWhyNot) {
    const ClaimCase& c = GetParam();
    ScratchDir dir("instance");
    const fs::path folder = c.folderExists ? dir.Path() : dir / "missing";
    CSingleInstance guard(kKey, Folder(folder));
    c.prepare(folder, guard.SocketPath().toStdString());

    QStringList reports;
    const bool mine = CBurnApp::TakeInstance(guard, [&](const QString& text) { reports << text; });

    EXPECT_EQ(mine, c.expected == Claim::Mine);
    if (c.expected == Claim::Mine) {
        EXPECT_TRUE(reports.isEmpty());
        // Now the one burner: a later start finds it.
        CSingleInstance later(kKey, Folder(folder));
        EXPECT_EQ(later.TryClaim(), Claim::Taken);
    } else {
        ASSERT_EQ(reports.size(), 1);
        EXPECT_FALSE(guard.FailureText().isEmpty());
        EXPECT_EQ(reports[0], QString::fromUtf8(CBurnApp::kClaimFailedText).arg(guard.FailureText()));
        EXPECT_TRUE(reports[0].contains(QString::fromStdString(folder.string()))) << reports[0].toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, KilnInstanceClaimTest, ::testing::ValuesIn(kClaimCases),
                         [](const auto& info) { return std::string(info.param.name); });

class KilnInstanceWaitTest : public ::testing::Test {
protected:
    KilnInstanceWaitTest() : dir_("wait") {}
    ScratchDir dir_;
};

TEST_F(KilnInstanceWaitTest, ALaterStartWaitsVisiblyAndTakesOverWhenTheFirstEnds) {
    auto first = std::make_unique<CSingleInstance>(kKey, Folder(dir_.Path()));
    ASSERT_EQ(first->TryClaim(), Claim::Mine);
    QSignalSpy activations(first.get(), &CSingleInstance::activationRequested);

    bool sawWindow = false;
    WhenWaiting([&](CDlgWaitBurner& wait) {
        sawWindow = true;
        EXPECT_EQ(wait.Text()->text(), QString::fromUtf8(CDlgWaitBurner::kText));
        EXPECT_FALSE(wait.accessibleName().isEmpty());
        EXPECT_FALSE(wait.CancelButton()->accessibleName().isEmpty());
        // The first one was asked to come to the front; then it ends.
        EXPECT_TRUE(activations.count() > 0 || activations.wait(10000));
        first.reset();
    });
    CSingleInstance later(kKey, Folder(dir_.Path()));
    QStringList reports;
    const bool mine = CBurnApp::TakeInstance(later, [&](const QString& text) { reports << text; });

    EXPECT_TRUE(sawWindow);
    EXPECT_TRUE(mine);
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_EQ(ShownWaitWindow(), nullptr);
    CSingleInstance third(kKey, Folder(dir_.Path()));
    EXPECT_EQ(third.TryClaim(), Claim::Taken) << "the later start is the one burner now";
}

TEST_F(KilnInstanceWaitTest, TwoWaitingStartsTakeTurns) {
    auto first = std::make_unique<CSingleInstance>(kKey, Folder(dir_.Path()));
    ASSERT_EQ(first->TryClaim(), Claim::Mine);
    // Two later starts wait, each claiming again as soon as it is released (as the window does).
    std::unique_ptr<CSingleInstance> waiting[2];
    Claim last[2] = {Claim::Taken, Claim::Taken};
    int tries[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        waiting[i] = std::make_unique<CSingleInstance>(kKey, Folder(dir_.Path()));
        ASSERT_EQ(waiting[i]->TryClaim(), Claim::Taken);
        QObject::connect(
            waiting[i].get(), &CSingleInstance::released, waiting[i].get(),
            [&, i] {
                ++tries[i];
                last[i] = waiting[i]->TryClaim();
            },
            Qt::QueuedConnection);
    }
    auto mineCount = [&] { return (last[0] == Claim::Mine) + (last[1] == Claim::Mine); };

    first.reset();
    // Both hear of the end and claim again; only one of them burns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tries[0] > 0 && tries[1] > 0; }, 10000));
    ASSERT_EQ(mineCount(), 1);
    const int winner = last[0] == Claim::Mine ? 0 : 1;
    EXPECT_EQ(last[1 - winner], Claim::Taken);

    waiting[winner].reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return last[1 - winner] == Claim::Mine; }, 10000));
}

TEST_F(KilnInstanceWaitTest, CancelEndsTheWaitWithoutAReport) {
    CSingleInstance first(kKey, Folder(dir_.Path()));
    ASSERT_EQ(first.TryClaim(), Claim::Mine);
    WhenWaiting([](CDlgWaitBurner& wait) { wait.CancelButton()->click(); });
    CSingleInstance later(kKey, Folder(dir_.Path()));
    QStringList reports;
    EXPECT_FALSE(CBurnApp::TakeInstance(later, [&](const QString& text) { reports << text; }));
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_TRUE(later.FailureText().isEmpty());
}

} // namespace
