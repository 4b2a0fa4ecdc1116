// Starts the real ubo-remote program: on the X display the suite runs under (Xvfb in the test
// command), or on the offscreen platform when there is none.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(runtime.isValid());
        // The instance socket lives in the temporary folder, so a private one keeps this test
        // apart from any client the developer is running.
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), env.value(QStringLiteral("DISPLAY")).isEmpty()
                                                          ? QStringLiteral("offscreen")
                                                          : QStringLiteral("xcb"));
    }

    void TearDown() override {
        for (QProcess* p : {&first, &second}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
        }
    }

    void Start(QProcess& p) {
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral(UBO_REMOTE_BINARY), {});
        ASSERT_TRUE(p.waitForStarted(10000));
    }

    // The first instance is up once its socket exists.
    bool WaitUntilListening() {
        const QString socket = QDir(runtime.path()).filePath(QStringLiteral("UBO_REMOTE-%1").arg(getuid()));
        for (int i = 0; i < 300; ++i) {
            if (QFile::exists(socket))
                return true;
            if (first.state() == QProcess::NotRunning)
                return false;
            QThread::msleep(100);
        }
        return false;
    }

    QTemporaryDir runtime;
    QProcessEnvironment env;
    QProcess first;
    QProcess second;
};

TEST_F(SingleInstanceTest, SecondStartExitsWithZeroAndTheFirstKeepsRunning) {
    Start(first);
    ASSERT_TRUE(WaitUntilListening());

    Start(second);
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    QThread::msleep(300);
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(SingleInstanceTest, ASocketLeftByACrashedInstanceDoesNotBlockTheNextStart) {
    Start(first);
    ASSERT_TRUE(WaitUntilListening());
    first.kill();
    ASSERT_TRUE(first.waitForFinished(10000));

    Start(second);
    // The new process becomes the one instance: it is still running after a while.
    EXPECT_FALSE(second.waitForFinished(3000));
    EXPECT_EQ(second.state(), QProcess::Running);
}

} // namespace
