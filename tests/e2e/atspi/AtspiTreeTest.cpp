// ubo-remote as screen readers and UI automation read it on Linux: over AT-SPI, from outside the
// process. The widget tests ask Qt's accessibility in process; only the real program on a real
// display reaches the desktop's accessibility bus, and only there does what lingers in the program
// (a widget waiting for a deletion, a hidden header) show. The program runs as a new user would
// run it: a program folder, home and runtime folder of its own, on the test's X display, with a
// private D-Bus session and its own accessibility bus. The reader is scripts/atspi-tree.py, the
// one the README gives reviewers, run by Debian's Python with pyatspi.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <iostream>

namespace {

constexpr int kStartMs = 15000;  // a helper program to start, a bus name to appear
constexpr int kWindowMs = 90000; // the main window to be read whole over AT-SPI
constexpr int kReadMs = 30000;   // one run of the reader
const QString kMainWindow = QStringLiteral("Ubo Remote");

// One node of the reader's output, "<two spaces a level>role "name" [states]".
struct Node {
    int depth = 0;
    QString role;
    QString name;
    QStringList states;
    int parent = -1;
};

std::vector<Node> ParseTree(const QString& text) {
    static const QRegularExpression line(QString::fromLatin1(R"re(^( *)([^"]+) "(.*)" \[([^\]]*)\]$)re"));
    std::vector<Node> nodes;
    std::vector<int> ancestors; // by depth
    for (const QString& row : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = line.match(row);
        if (!m.hasMatch())
            continue;
        Node node;
        node.depth = static_cast<int>(m.capturedLength(1) / 2);
        node.role = m.captured(2);
        node.name = m.captured(3);
        node.states = m.captured(4).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ancestors.resize(node.depth);
        node.parent = node.depth > 0 && !ancestors.empty() ? ancestors.back() : -1;
        ancestors.push_back(static_cast<int>(nodes.size()));
        nodes.push_back(node);
    }
    return nodes;
}

bool IsWithin(const std::vector<Node>& nodes, int index, int ancestor) {
    for (int i = nodes[index].parent; i >= 0; i = nodes[i].parent)
        if (i == ancestor)
            return true;
    return false;
}

// The first node with this role and name below `within` (anywhere for -1), or -1.
int Find(const std::vector<Node>& nodes, const QString& role, const QString& name, int within = -1) {
    for (int i = 0; i < static_cast<int>(nodes.size()); ++i)
        if (nodes[i].role == role && nodes[i].name == name && (within < 0 || IsWithin(nodes, i, within)))
            return i;
    return -1;
}

QStringList ChildNames(const std::vector<Node>& nodes, int parent) {
    QStringList names;
    for (const Node& node : nodes)
        if (node.parent == parent)
            names << node.name;
    return names;
}

int ChildCount(const std::vector<Node>& nodes, int parent) {
    return static_cast<int>(ChildNames(nodes, parent).size());
}

class AtspiTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt's AT-SPI bridge belongs to its X11 platform; the offscreen one has none.
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display: the test command runs ctest under xvfb-run";
        ASSERT_TRUE(QFile::exists(QStringLiteral(UBO_ATSPI_BUS_LAUNCHER)))
            << UBO_ATSPI_BUS_LAUNCHER << " is missing: install at-spi2-core (scripts/install-deps.sh)";
        ASSERT_TRUE(root.isValid());
        const QDir dir(root.path());
        for (const char* sub : {"program", "home", "run", "tmp"})
            ASSERT_TRUE(dir.mkpath(QString::fromLatin1(sub)));
        QFile::setPermissions(dir.filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The program keeps its Configuration folder beside itself: a copy of its own starts with
        // none, as a new installation does, whatever the build tree's demo left there.
        program = dir.filePath(QStringLiteral("program/ubo-remote"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(UBO_REMOTE_BINARY), program));

        session = QProcessEnvironment::systemEnvironment();
        session.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        session.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
        // The single-instance socket lives in the temporary folder.
        session.insert(QStringLiteral("TMPDIR"), dir.filePath(QStringLiteral("tmp")));
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "AT_SPI_BUS_ADDRESS"})
            session.remove(QString::fromLatin1(name));
        // The buses stay off the display: a bus launcher may publish its address on the display's
        // root window, where the other tests' programs on the shared display would find it. The
        // program and the reader get the display, so that on one that already carries an
        // accessibility bus (a desktop's) both find that same bus, as they would there.
        display = session.value(QStringLiteral("DISPLAY"));
        session.remove(QStringLiteral("DISPLAY"));

        ASSERT_NO_FATAL_FAILURE(StartSessionBus());
        ASSERT_NO_FATAL_FAILURE(StartAccessibilityBus());
        ASSERT_NO_FATAL_FAILURE(StartProgram());
    }

    void TearDown() override {
        if (HasFailure())
            std::cerr << "ubo-remote's output:\n" << client.readAll().toStdString() << "\n";
        if (client.state() != QProcess::NotRunning) {
            client.kill();
            client.waitForFinished(10000);
        }
        // The launcher ends its accessibility bus, and with it the registry on that bus.
        if (launcher.state() != QProcess::NotRunning) {
            launcher.terminate();
            if (!launcher.waitForFinished(10000)) {
                launcher.kill();
                launcher.waitForFinished(10000);
            }
        }
        if (busPid > 0)
            ::kill(static_cast<pid_t>(busPid), SIGTERM);
    }

    void StartSessionBus() {
        QProcess bus;
        bus.setProcessEnvironment(session);
        bus.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--fork"), QStringLiteral("--print-address=1"),
                   QStringLiteral("--print-pid=1")});
        ASSERT_TRUE(bus.waitForFinished(kStartMs)) << "dbus-daemon did not start";
        const QStringList lines =
            QString::fromLocal8Bit(bus.readAllStandardOutput()).split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 2) << bus.readAllStandardError().toStdString();
        busPid = lines[1].trimmed().toLongLong();
        session.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), lines[0].trimmed());
    }

    // As a desktop session does: the launcher owns org.a11y.Bus on the session bus, starts the
    // accessibility bus, and says accessibility is on.
    void StartAccessibilityBus() {
        launcher.setProcessEnvironment(session);
        launcher.setProcessChannelMode(QProcess::MergedChannels);
        launcher.start(QStringLiteral(UBO_ATSPI_BUS_LAUNCHER),
                       {QStringLiteral("--launch-immediately"), QStringLiteral("--a11y=1")});
        ASSERT_TRUE(launcher.waitForStarted(kStartMs));
        QElapsedTimer waited;
        waited.start();
        while (!NameHasOwner(QStringLiteral("org.a11y.Bus"))) {
            ASSERT_EQ(launcher.state(), QProcess::Running)
                << "at-spi-bus-launcher ended: " << launcher.readAll().toStdString();
            ASSERT_LT(waited.elapsed(), kStartMs) << "at-spi-bus-launcher took no name on the session bus";
            QThread::msleep(100);
        }
    }

    bool NameHasOwner(const QString& name) {
        QProcess ask;
        ask.setProcessEnvironment(session);
        ask.start(QStringLiteral("dbus-send"),
                  {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                   QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/"),
                   QStringLiteral("org.freedesktop.DBus.NameHasOwner"), QStringLiteral("string:") + name});
        if (!ask.waitForFinished(kStartMs)) {
            ask.kill();
            ask.waitForFinished();
            return false;
        }
        return ask.readAllStandardOutput().contains("boolean true");
    }

    // With the environment scripts/run.sh gives it.
    void StartProgram() {
        QProcessEnvironment env = session;
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        client.setProcessEnvironment(env);
        client.setWorkingDirectory(QFileInfo(program).absolutePath());
        client.setProcessChannelMode(QProcess::MergedChannels);
        client.start(program, {});
        ASSERT_TRUE(client.waitForStarted(kStartMs)) << client.errorString().toStdString();
    }

    // The program's tree as the reader prints it, states included; empty with `error` set when
    // the reader found nothing.
    QString ReadTree(QString& error) {
        QProcess reader;
        QProcessEnvironment env = session;
        env.insert(QStringLiteral("DISPLAY"), display);
        reader.setProcessEnvironment(env);
        reader.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(UBO_ATSPI_TREE_SCRIPT), QStringLiteral("--pid"),
                      QString::number(client.processId()), QStringLiteral("--wait"), QStringLiteral("5"),
                      QStringLiteral("--states")});
        if (!reader.waitForFinished(kReadMs)) {
            reader.kill();
            reader.waitForFinished();
            error = QStringLiteral("the reader did not finish");
            return QString();
        }
        error = QString::fromUtf8(reader.readAllStandardError()).trimmed();
        return reader.exitCode() == 0 ? QString::fromUtf8(reader.readAllStandardOutput()) : QString();
    }

    // Reads until the main window is there whole: its frame, with the video area's divisions laid
    // out (the display thread lays them out after the window shows). Returns the last reading.
    std::vector<Node> ReadMainWindow(QString& text) {
        QElapsedTimer waited;
        waited.start();
        QString error;
        for (;;) {
            text = ReadTree(error);
            std::vector<Node> nodes = ParseTree(text);
            const int frame = Find(nodes, QStringLiteral("frame"), kMainWindow);
            if (frame >= 0 && Find(nodes, QStringLiteral("image"), QStringLiteral("Division 16"), frame) >= 0)
                return nodes;
            if (client.state() != QProcess::Running) {
                ADD_FAILURE() << "ubo-remote ended with status " << client.exitCode();
                return nodes;
            }
            if (waited.elapsed() > kWindowMs) {
                ADD_FAILURE() << "the main window was not read whole over AT-SPI; reader: "
                              << error.toStdString() << "\nlast reading:\n"
                              << text.toStdString();
                return nodes;
            }
            QThread::msleep(500);
        }
    }

    QTemporaryDir root;
    QString program;
    QString display;
    QProcessEnvironment session;
    qint64 busPid = 0;
    QProcess launcher;
    QProcess client;
};

TEST_F(AtspiTreeTest, TheMainWindowShowsItsControlsWithTheirRoles) {
    QString text;
    const std::vector<Node> nodes = ReadMainWindow(text);
    const int frame = Find(nodes, QStringLiteral("frame"), kMainWindow);
    ASSERT_GE(frame, 0) << text.toStdString();
    ASSERT_EQ(nodes[frame].depth, 1) << "the main window is one of the application's windows";

    const struct {
        const char* role;
        const char* name;
        const char* withinRole; // null: anywhere in the main window
        const char* withinName;
    } kCases[] = {
        {"push button", "Live Mode", nullptr, nullptr},
        {"push button", "Search Mode", nullptr, nullptr},
        {"push button", "Setup Mode", nullptr, nullptr},
        {"push button", "Shut Down", nullptr, nullptr},
        {"slider", "Speed", nullptr, nullptr},
        {"tree", "Servers", nullptr, nullptr},
        // Qt gives AT-SPI its tree items as the cells of the tree.
        {"table cell", "Servers", "tree", "Servers"},
        {"panel", "Video", nullptr, nullptr},
    };
    for (const auto& c : kCases) {
        int within = frame;
        if (c.withinRole) {
            within = Find(nodes, QString::fromLatin1(c.withinRole), QString::fromLatin1(c.withinName), frame);
            ASSERT_GE(within, 0) << c.withinRole << " \"" << c.withinName << "\"\n" << text.toStdString();
        }
        const int found = Find(nodes, QString::fromLatin1(c.role), QString::fromLatin1(c.name), within);
        EXPECT_GE(found, 0) << c.role << " \"" << c.name << "\" is missing";
        if (found >= 0) {
            EXPECT_TRUE(nodes[found].states.contains(QStringLiteral("showing")))
                << c.role << " \"" << c.name << "\" is not on the screen";
        }
    }

    // The video area's children are the 16 divisions of the start-up layout, in reading order.
    const int video = Find(nodes, QStringLiteral("panel"), QStringLiteral("Video"), frame);
    ASSERT_GE(video, 0);
    QStringList divisions;
    for (int i = 1; i <= 16; ++i)
        divisions << QStringLiteral("Division %1").arg(i);
    EXPECT_EQ(ChildNames(nodes, video), divisions) << text.toStdString();
    for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
        if (nodes[i].parent == video) {
            EXPECT_EQ(nodes[i].role, QStringLiteral("image")) << nodes[i].name.toStdString();
        }
    }
}

// What the widget tests ask of every control, asked of the real program on the bus: a node that
// a reader reaches (on the screen, or enabled) says what it is. Only layout containers with
// children may be nameless; AT-SPI reports Qt's as fillers, panels and layered panes.
TEST_F(AtspiTreeTest, EveryNodeOfTheMainWindowAReaderReachesHasANameAndAKnownRole) {
    QString text;
    const std::vector<Node> nodes = ReadMainWindow(text);
    const int frame = Find(nodes, QStringLiteral("frame"), kMainWindow);
    ASSERT_GE(frame, 0) << text.toStdString();
    const QStringList containers = {QStringLiteral("filler"), QStringLiteral("panel"),
                                    QStringLiteral("layered pane")};
    QStringList faults;
    int checked = 0;
    for (int i = frame; i < static_cast<int>(nodes.size()); ++i) {
        if (i != frame && !IsWithin(nodes, i, frame))
            continue;
        const Node& node = nodes[i];
        const QString where =
            QStringLiteral("%1 \"%2\" under %3 \"%4\"")
                .arg(node.role, node.name, node.parent >= 0 ? nodes[node.parent].role : QString(),
                     node.parent >= 0 ? nodes[node.parent].name : QString());
        if (node.role == QLatin1String("unknown") || node.role == QLatin1String("invalid"))
            faults << where + QStringLiteral(": no known role");
        const bool reached = node.states.contains(QStringLiteral("showing")) ||
                             node.states.contains(QStringLiteral("enabled"));
        const bool container = containers.contains(node.role) && ChildCount(nodes, i) > 0;
        if (reached && node.name.trimmed().isEmpty() && !container)
            faults << where + QStringLiteral(": no name");
        ++checked;
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    // The walk went all the way down the window, not just through its first level.
    EXPECT_GT(checked, 50);
}

} // namespace
