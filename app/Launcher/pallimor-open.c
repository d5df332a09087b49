/* pallimor-open: what the desktop runs for a "pallimor:" address or a project bundle (the Exec line of the
 * application's desktop entry). It starts `pallimor`, the program beside it, with the same arguments.
 *
 * A sign-in address carries a token, and every local user can read a process's arguments in /proc/<pid>/cmdline.
 * The application's loader spends a quarter of a second or more relocating its libraries before its `main` can
 * blank them; this program is linked with the C library alone, so its `main` runs within a fraction of a
 * millisecond of its start, and its first work is to copy the arguments and blank each address in place. When
 * there was an address, the arguments then reach `pallimor` through an anonymous memory file it inherits
 * ("--arguments-from-fd=N" names it, and each argument in it ends with a zero byte), so no address stands on the
 * application's command line at any moment. Without one they go on as they came.
 *
 * No shell and no search of PATH: the program started is the file "pallimor" in this program's own folder. */

#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/mman.h>
#include <unistd.h>

/* sysexits.h's EX_OSERR: the system refused something this program needs. */
enum { osErrorStatus = 71 };

static const char scheme[] = "pallimor:";

static int isAddress(const char* argument) {
    /* The scheme's letters in any case, as a URL scheme is read (the program never sets a locale: ASCII). */
    return strncasecmp(argument, scheme, sizeof scheme - 1) == 0;
}

static int refuse(const char* what) {
    fprintf(stderr, "pallimor-open: %s: %s\n", what, strerror(errno));
    return osErrorStatus;
}

/* Copies argv[1..argc-1] into one block, each with its zero byte, and blanks every address in argv as it goes.
 * Sets `*size` to the block's size and `*addresses` to the count of addresses; NULL when memory is short (the
 * addresses are blanked all the same). */
static char* takeArguments(int argc, char** argv, size_t* size, int* addresses) {
    size_t total = 0;
    for (int i = 1; i < argc; ++i) total += strlen(argv[i]) + 1;
    char* block = malloc(total > 0 ? total : 1);
    size_t at = 0;
    *addresses = 0;
    for (int i = 1; i < argc; ++i) {
        size_t length = strlen(argv[i]);
        if (block != NULL) memcpy(block + at, argv[i], length + 1);
        at += length + 1;
        if (isAddress(argv[i])) {
            explicit_bzero(argv[i], length);
            ++*addresses;
        }
    }
    *size = total;
    return block;
}

/* The path of "pallimor" beside this program's own file, in `program` of `capacity` bytes; 0 (errno set) when it
 * cannot be told or does not fit. */
static int findProgram(char* program, size_t capacity) {
    char self[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length < 0) return 0;
    char* slash = length > 0 && (size_t)length < sizeof self - 1 ? memrchr(self, '/', (size_t)length) : NULL;
    int written = slash == NULL ? -1 : snprintf(program, capacity, "%.*spallimor", (int)(slash + 1 - self), self);
    if (written < 0 || (size_t)written >= capacity) {
        errno = ENAMETOOLONG;
        return 0;
    }
    return 1;
}

/* `fd` moved to a number above the standard streams, the old one closed; -1 on failure. Started without one of them,
 * this program would otherwise hand its arguments on in that stream's number, which the program reads none from. */
static int aboveStandardStreams(int fd) {
    if (fd < 0 || fd > STDERR_FILENO) return fd;
    int moved = fcntl(fd, F_DUPFD, STDERR_FILENO + 1);
    close(fd);
    return moved;
}

/* A memory file holding `size` bytes of `block`, read from its start; -1 on failure. Inherited by the program. */
static int memoryFileOf(const char* block, size_t size) {
    int fd = aboveStandardStreams(memfd_create("pallimor-arguments", 0));
    if (fd < 0) return -1;
    for (size_t at = 0; at < size;) {
        ssize_t written = write(fd, block + at, size - at);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            close(fd);
            return -1;
        }
        at += (size_t)written;
    }
    if (lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int main(int argc, char** argv) {
    size_t size = 0;
    int addresses = 0;
    char* block = takeArguments(argc, argv, &size, &addresses);
    if (block == NULL) return refuse("could not copy its arguments");

    char program[PATH_MAX];
    if (!findProgram(program, sizeof program)) return refuse("could not find the pallimor program beside it");
    if (addresses == 0) {
        free(block);
        char* const alone[] = {program, NULL};
        if (argc > 0) argv[0] = program;
        execv(program, argc > 0 ? argv : alone);
        return refuse(program);
    }
    int fd = memoryFileOf(block, size);
    explicit_bzero(block, size);
    free(block);
    if (fd < 0) return refuse("could not hand its arguments on");
    char option[64];
    snprintf(option, sizeof option, "--arguments-from-fd=%d", fd);
    char* const arguments[] = {program, option, NULL};
    execv(program, arguments);
    return refuse(program);
}
