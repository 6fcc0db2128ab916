// Typing a programmable key's text into the window that has the keyboard
// focus: into our own focused widget directly, into another program's
// window through the typist the session offers (XTest on X11, a virtual
// keyboard on Wayland). Where neither is possible (no typist, no focused
// window) nothing is typed and the trace says why.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/input/portal_typist.h"
#include "platform/input/typist.h"
#include "platform/input/xtest_typist.h"
#include "platform/window/display_session.h"

namespace varkel {

// The characters of a UTF-16 text: a surrogate pair is the one character it
// encodes; a lone surrogate is dropped.
std::u32string CharactersOf(std::u16string_view text);

class TextTyper : public QObject {
    Q_OBJECT
public:
    using Trace = std::function<void(const QString& line)>;

    // `typist` types into other programs (null: only into our own widgets);
    // `noTypistReason` says in the trace why other programs get nothing.
    TextTyper(std::unique_ptr<platform::Typist> typist, QString noTypistReason, Trace trace,
              QObject* parent = nullptr);
    ~TextTyper() override;

    // The typer for `session`; the one place that chooses the typist:
    // XTest on X11; on Wayland a virtual keyboard where the compositor
    // offers one, else the desktop's RemoteDesktop portal, which keeps the
    // user's answer in `portalMemory`.
    static std::unique_ptr<TextTyper> forSession(platform::DisplaySession session, Trace trace,
                                                 platform::PortalTypist::Memory portalMemory,
                                                 QObject* parent = nullptr);

    void typeText(std::u16string_view text);

    // How long the spare keycodes stay bound after the last character, so
    // that a text typed soon after finds its characters still in place. The
    // layout is never put back before the spare keycodes have rested.
    std::chrono::milliseconds restorePause{200};

    bool busy() const { return !pending_.empty(); }
    platform::Typist* typist() const { return typist_.get(); }
    platform::XTestTypist* x11() const { return dynamic_cast<platform::XTestTypist*>(typist_.get()); }

Q_SIGNALS:
    // Every character of the texts asked for so far has been sent.
    void typingFinished();

private:
    void typeIntoOtherProgram();

    std::unique_ptr<platform::Typist> typist_;
    QString noTypistReason_;
    Trace trace_;
    std::deque<std::u32string> pending_;
    QTimer continueTimer_;
    QTimer restoreTimer_;
};

}  // namespace varkel
