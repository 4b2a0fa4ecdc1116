#pragma once
// A PulseAudio server of a test's own: a null sink (its monitor records what was played) and a
// sine source standing in for the microphone, on a socket in a private folder. It runs headless,
// also as root, and exits with the test.
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

class PrivatePulseServer {
public:
    static constexpr int kMicHz = 440;

    // False, with the reason in Why(), when the server cannot start here.
    bool Start() {
        if (!m_dir.isValid())
            return Fail("no temporary folder");
        const QString d = m_dir.path();
        QFile script(d + "/script.pa");
        if (!script.open(QIODevice::WriteOnly))
            return Fail("cannot write the server's script");
        script.write(
            QStringLiteral("load-module module-null-sink sink_name=ubo_sink\n"
                           "load-module module-sine-source source_name=ubo_mic frequency=%1\n"
                           "set-default-sink ubo_sink\nset-default-source ubo_mic\n"
                           "load-module module-native-protocol-unix auth-anonymous=1 socket=%2/native\n")
                .arg(kMicHz)
                .arg(d)
                .toUtf8());
        script.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PULSE_RUNTIME_PATH", d);
        env.insert("HOME", d);
        env.insert("XDG_CONFIG_HOME", d);
        m_server.setProcessEnvironment(env);
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start("pulseaudio",
                       {"-n", "-F", d + "/script.pa", "--daemonize=no", "--exit-idle-time=-1",
                        "--disallow-exit", "--system=false", "--use-pid-file=no", "--disable-shm=yes"});
        if (!m_server.waitForStarted(5000))
            return Fail("pulseaudio is not installed (scripts/install-deps.sh installs it)");
        for (int i = 0; i < 100; ++i) {
            if (Pactl({"info"}).contains("Server String"))
                return true;
            if (m_server.state() != QProcess::Running)
                break;
            QThread::msleep(50);
        }
        return Fail("pulseaudio did not come up: " + QString::fromUtf8(m_server.readAll()));
    }

    ~PrivatePulseServer() {
        if (m_server.state() == QProcess::Running) {
            m_server.terminate();
            if (!m_server.waitForFinished(3000))
                m_server.kill();
            m_server.waitForFinished(3000);
        }
    }

    QString Address() const { return "unix:" + m_dir.path() + "/native"; }
    QString Why() const { return m_why; }

    QString Pactl(const QStringList& args) const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PULSE_SERVER", Address());
        p.setProcessEnvironment(env);
        p.start("pactl", args);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private:
    bool Fail(const QString& why) {
        m_why = why;
        return false;
    }
    QTemporaryDir m_dir;
    QProcess m_server;
    QString m_why;
};
