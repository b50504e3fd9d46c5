// What the demo writes, checked: no output over an input or another output,
// every write and close of standard output and of the files checked, each
// failure said once, naming the output and the reason.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

struct WinsysFile;

namespace demo {

// A path named on the command line (or "-" for standard input as an input),
// and how a message names it: "--plot x.png".
struct NamedPath {
    std::string flag; // "--plot", or "standard output"
    std::string path; // "-": the standard stream of that role
};

// Compares every output with every input and every other output: by device
// and inode where the file exists (standard input and output by what they
// are open on), by the path with its directory and links resolved where it
// does not.  "" when nothing clashes, else the message naming both.
std::string output_clash(const std::vector<NamedPath>& inputs,
                         const std::vector<NamedPath>& outputs);

// A flush of standard output (or another stream) whose failure is kept: the
// first reason stands for the stream's end.
bool flush_output(FILE* out);
// Flushes and closes standard output; false, saying "demo_host: standard
// output: REASON" on standard error, when any write or the close failed.
bool close_stdout();

// A file written whole or not at all (through winsys_file_*), each failure said
// once on standard error as "demo_host: cannot write PATH: REASON".  Every
// output file of the demo goes through it.
class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile(); // discards what was not committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool open(const char* path);
    bool write(const void* data, size_t size);
    bool printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool flush();
    // Puts the file in place; false, said, when anything failed.
    bool commit();
    void discard();
    bool failed() const { return failed_; }

  private:
    bool fail();
    WinsysFile* file_ = nullptr;
    std::string path_;
    bool failed_ = false;
};

// For the headless modes: SIGINT, SIGTERM and SIGHUP remove every file not
// yet in place, then end the process as that signal does.
void remove_temporaries_on_signals();

} // namespace demo
