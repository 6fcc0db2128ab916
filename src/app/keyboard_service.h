// The running program on the session bus (see keyboard_bus.h and
// data/example.varkel.Keyboard1.xml): properties for the keyboard, the
// profiles and the current profile's lighting, methods for what the window
// can do, and PropertiesChanged for every change, whatever made it.
//
// A method checks its arguments at once and answers a refusal at once,
// having changed nothing. Otherwise the call waits for its answer (a delayed
// reply) while its work runs as a job of the keyboard link, in turn with the
// window's, the keyboard keys' and the game profiles' jobs; the event loop
// never waits on a call. A client that leaves before its job has started
// gets nothing done.
//
// Changes are found by comparing the properties with the values last told,
// once after each event that may have changed them (a write, a read, the
// connection, the window's input): nothing runs while nothing happens.
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <deque>
#include <functional>
#include <memory>

class QDBusServiceWatcher;

namespace varkel::app {

struct ProgramCore;

// What the work of a call came to: success with the reply's arguments, or
// one of the interface's errors (keyboard_bus.h) with a message.
struct CallOutcome {
    QString error;  // empty: success
    QString message;
    QVariantList values;
    static CallOutcome Error(const char* name, const QString& message) {
        return {QString::fromLatin1(name), message, {}};
    }
};

class KeyboardService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_PROPERTY(bool Connected READ connected)
    Q_PROPERTY(QString Firmware READ firmware)
    Q_PROPERTY(QString OpenProblem READ openProblem)
    Q_PROPERTY(int CurrentProfile READ currentProfile)
    Q_PROPERTY(int HomeProfile READ homeProfile)
    Q_PROPERTY(int ShownProfile READ shownProfile)
    Q_PROPERTY(QStringList ProfileNames READ profileNames)
    Q_PROPERTY(QStringList GamePrograms READ gamePrograms)
    Q_PROPERTY(QVariantMap Lighting READ lighting)
    Q_PROPERTY(bool GameSwitching READ gameSwitching)

public:
    // At most this many calls wait for their jobs; one more is refused as
    // busy rather than queued without end.
    static constexpr int kMaxWaitingCalls = 16;

    explicit KeyboardService(ProgramCore& core, QObject* parent = nullptr);
    ~KeyboardService() override;

    // Offers the object on `bus` and asks for the well-known name without
    // waiting for the bus's answer. False when the object cannot be
    // registered.
    bool publish(QDBusConnection bus);
    bool published() const { return published_; }
    // Calls waiting for their jobs whose clients are still there.
    int waitingCalls() const;

    bool connected() const;
    QString firmware() const;
    QString openProblem() const;
    int currentProfile() const;
    int homeProfile() const;
    int shownProfile() const;
    QStringList profileNames() const;
    QStringList gamePrograms() const;
    QVariantMap lighting() const;
    bool gameSwitching() const;
    // Every property by name.
    QVariantMap properties() const;

    // Something may have changed: the properties are compared once the
    // events of this moment are handled.
    void noteChange();

    // The window's input may change a property: the user's clicks and keys
    // each lead to one comparison.
    bool eventFilter(QObject* watched, QEvent* event) override;

public Q_SLOTS:
    // The methods of the interface; see the XML for what each does.
    void SelectProfile(int profile);
    void SetLighting(int slot, const QVariantMap& values);
    void SetKeyColours(int map, const QMap<QString, uint>& colours);
    void ImportProfile(int profile, const QString& path);
    void ExportProfile(int profile, const QString& path);
    void FactoryReset(int profile);
    void ResetKeyboard();
    void Reload();
    void ShowWindow();
    QByteArray ReadMemory();

Q_SIGNALS:
    // The window opens.
    void showWindowRequested();

private:
    struct Call {
        QDBusMessage message;
        bool cancelled = false;
    };

    // Answers the current call with an error now.
    void refuse(const char* error, const QString& message);
    // Takes over the current call: `job` runs as a job of the link and its
    // outcome is the reply. Refused as busy when too many calls wait.
    void runCall(std::function<CallOutcome()> job);
    void finishCall(const std::shared_ptr<Call>& call, const CallOutcome& outcome);
    void onClientGone(const QString& client);
    void compareProperties();

    ProgramCore& core_;
    QDBusConnection bus_;
    bool published_ = false;
    std::unique_ptr<QDBusServiceWatcher> clients_;
    std::deque<std::shared_ptr<Call>> calls_;
    QVariantMap told_;
    QTimer comparison_;
};

}  // namespace varkel::app
