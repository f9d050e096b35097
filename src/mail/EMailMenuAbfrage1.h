#pragma once

#include <QString>

#include <cstdint>

// The outcome of one mail check run.
struct MailCheckResult {
    int32_t total = -1;     // messages waiting in all accounts; -1: no account to check
    QString summary;        // the summary text
    bool allFailed = false; // every account of the run failed before it could count
};

// One check of every enabled and verified account of MailAccounts: logs in to each, counts
// its waiting messages, reads their subjects and senders and builds the summary. Not muted,
// a busy panel shows the progress and a message box the summary at the end. No error leaves
// the run: an account's error goes into the summary.
MailCheckResult RunMailCheck(bool mute);

// The check run as the tray menu, the status window and the notifier call it: -1 when no
// account qualifies (nothing shown, stReturn untouched); else the total, with the summary in
// stReturn when muted and shown otherwise.
int32_t EMailMenuAbfrage1(bool mute, QString &stReturn);
