#pragma once

// `pallimor resume [--force]` and `pallimor status [--resume]`: the uploads that did not finish, listed and
// carried on through the retry queue. Each runs as one task off the main thread (see CloudCommandRunner).

#include "PallimorCloud/Service/PallimorAPI.h"
#include "PallimorCloud/Uploads/UploadQueueService.h"

#include <QCoroTask>

#include <optional>
#include <string>
#include <vector>

namespace App::CloudQueueCommands {

// The stored token of the scope; a keyring failure counts as no token. Blocks on the keyring.
std::optional<std::string> loadToken();

int runResume(bool force);
int runStatus(bool resume);

// What the requests of a pass may take: the service's and the storage's own limits unless tests shorten them.
struct NetworkLimits {
    PallimorCloud::PallimorAPI::Limits api;
    PallimorCloud::URLSessionUploadTransport::Limits storage;
};

// Resumes the pending uploads (with `force`, also those backing off), prints what happened and returns the
// exit status.
QCoro::Task<int> resumeAll(std::string token, bool force, NetworkLimits limits = {});

// The listing's lines for each entry, in order.
std::vector<std::string> entryLines(const PallimorCloud::UploadQueueService::EntrySummary& summary);

} // namespace App::CloudQueueCommands
