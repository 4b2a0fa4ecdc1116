#pragma once

// When a connection that was lost without the operator's Disconnect is tried again.
namespace RetryPolicy {
// The pause before attempt `attempt` (0 for the first after the loss): 1, 2, 4, 8, 16 s, then
// 30 s for every further one.
int PauseMs(int attempt);

// Whether a login that failed with this recorder library result is worth trying again: the
// recorder could not be reached or did not answer in time. A recorder that answered with a
// refusal (unknown user, wrong password, its client limit, another administrator's backup
// session, another protocol) or a connection it cannot take is not asked again.
bool WorthRetrying(int sdkCode);

// How long a connection made again must last before its loss counts as a new one: the pauses
// start again from the first and its reason is shown. A recorder that keeps going away sooner
// (one that takes logins but sends nothing, say) is one trouble, its reason shown once and the
// pauses growing on.
constexpr int kSettledMs = 60000;

// Whether a connection the recorder closed with this event (code and detail of its notification)
// is tried again: every closing is, except the recorder's interruption for another remote, which
// would only take the recorder back from it.
bool RetriesClosing(int eventCode, int detail);
} // namespace RetryPolicy
