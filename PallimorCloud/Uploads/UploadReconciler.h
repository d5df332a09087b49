#pragma once

// At launch, with a sign-in token stored: every upload an earlier run left unfinished is tried once more, its
// outcome written into its record, and the share record of the project it belongs to (found by the link's slug)
// brought up to date, so the library and the share panel show the project as shared or say what to do.
//
// Records still waiting for their render are left alone. The pass holds the pending-uploads folder's lock; when
// another process holds it (a command-line resume), the pass tries nothing.

#include "PallimorCloud/Service/PallimorUploadAPI.h"
#include "PallimorCloud/Uploads/PendingUploadStore.h"
#include "PallimorCloud/Uploads/ProjectShares.h"
#include "PallimorCloud/Uploads/UploadTransport.h"

#include <QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace PallimorCloud {

class UploadReconciler {
public:
    struct Summary {
        int completed = 0;
        int failed = 0;
        int blocked = 0;
        bool operator==(const Summary&) const = default;
    };

    using Log = std::function<void(const std::string& line)>;

    static constexpr const char* signInAgainText =
        "Sign in again to finish sending this link \u2014 it stays the same.";
    static constexpr const char* retryText =
        "Your link was copied but the upload didn't finish. Retry to send it \u2014 the link stays the same.";

    UploadReconciler(std::shared_ptr<const ProjectShares> projects, PendingUploadStore queue,
                     std::shared_ptr<const PallimorUploadAPI> api, std::shared_ptr<const UploadTransport> transport,
                     Log log = nullptr);

    // Never throws.
    QCoro::Task<Summary> reconcile(Platform::Date now) const;

private:
    void updateShare(const std::map<std::string, std::string>& projectOfSlug, const PendingUpload& upload,
                     ProjectShares::Status status, std::optional<std::string> error) const;

    std::shared_ptr<const ProjectShares> projects_;
    PendingUploadStore queue_;
    std::shared_ptr<const PallimorUploadAPI> api_;
    std::shared_ptr<const UploadTransport> transport_;
    Log log_;
};

} // namespace PallimorCloud
