// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <streambuf>
#include <vector>

namespace lectoria::cli {

/// The command line's standard output: collects lines and writes them to a file descriptor in
/// large pieces, so a command that prints a line per sentence makes one system call per buffer
/// rather than per line. The first write that fails is remembered with its reason; everything
/// after it is refused, so the stream reports the failure and the command can stop early.
class OutputBuffer : public std::streambuf
{
public:
    explicit OutputBuffer(int descriptor, std::size_t size = std::size_t{1} << 16);
    ~OutputBuffer() override;
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    /// The errno of the first write that failed; 0 while every write went through.
    int Error() const { return m_error; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    /// Writes what is held; -1, with errno set to the remembered reason, once a write has failed.
    int sync() override;

private:
    bool WriteHeld();
    bool WriteAll(const char* data, std::size_t size);

    int m_descriptor;
    std::vector<char> m_buffer;
    int m_error = 0;
};

} // namespace lectoria::cli
