#pragma once

// What another local user could read of a program's command line while it runs. The probe starts the program with
// arguments given as bytes (any bytes: a test of text that is not UTF-8 cannot go through QProcess), then reads
// /proc/<pid>/cmdline in a tight loop until the program has ended, and notes for each program image the process ran
// (told apart by argv[0], which `exec` replaces) how often the secret was there and when.

#include <QProcessEnvironment>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

struct CommandLineProbe {
    struct Image {
        int64_t reads = 0;     // reads of the command line while argv[0] named this image
        int64_t sightings = 0; // of those, reads that held the secret
        // Microseconds from the start of the program (just before it was spawned) to the first and the last
        // sighting; -1 when there was none.
        int64_t firstSightingUs = -1;
        int64_t lastSightingUs = -1;
    };

    struct Report {
        int status = -1; // the exit status; -1 when the program did not exit by itself within the limit
        std::string standardOutput;
        std::string standardError;
        std::map<std::string, Image> images; // by argv[0]
        int64_t reads = 0;

        // The image whose argv[0] names this file (compared as files, so a path that differs in form still finds
        // it); an image never read when there is none.
        Image image(const std::filesystem::path& program) const;
        // Reads that held the secret while argv[0] named anything but this file (the images `exec` made of it).
        int64_t sightingsOutside(const std::filesystem::path& program) const;
        // One line for a test's log: each image's sightings and when they were.
        std::string summary() const;
    };

    // Starts `program` with `arguments` (argv[1] on), in `workingFolder` when given, with `environment` (the test's
    // own when none), and watches its command line for `secret` until it ends; a program still running after
    // `limit` is killed. Blocks the calling thread throughout.
    static Report run(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                      const std::string& secret, std::optional<QProcessEnvironment> environment = std::nullopt,
                      const std::filesystem::path& workingFolder = {},
                      std::chrono::milliseconds limit = std::chrono::seconds(90));
};

} // namespace TestSupport
