#pragma once

class FrmBrowser;
class Session;

// The window as the view of a session: the address box's list is the session's site list, the
// counter boxes and the cycle switch show the session's values, and what the user types into
// them goes to the session. The clocks and the loads stay the session's: a selection the cycle
// makes is shown in the box, and a load about to start switches the progress poll on.
class SessionBinding {
public:
    SessionBinding(FrmBrowser& form, Session& session);
};
