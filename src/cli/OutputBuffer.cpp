// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutputBuffer.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace lectoria::cli {

OutputBuffer::OutputBuffer(int descriptor, std::size_t size) : m_descriptor(descriptor), m_buffer(size)
{
    // The put area spans the whole vector; WriteHeld resets it to this same range after every
    // flush.
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
}

OutputBuffer::~OutputBuffer()
{
    WriteHeld();
}

// Loops because write may take only part of the data. EINTR is retried; any other error is kept in
// m_error and ends the loop. Once m_error is set, nothing more is written.
bool OutputBuffer::WriteAll(const char* data, std::size_t size)
{
    while (size > 0 && m_error == 0) {
        const ssize_t written = ::write(m_descriptor, data, size);
        if (written < 0) {
            if (errno != EINTR) {
                m_error = errno;
            }
            continue;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return m_error == 0;
}

bool OutputBuffer::WriteHeld()
{
    // The put area is emptied even when the write failed, so the held bytes are dropped, not
    // retried.
    const bool written = WriteAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    return written;
}

// Called when the put area is full: after the flush, c goes into the emptied buffer.
OutputBuffer::int_type OutputBuffer::overflow(int_type c)
{
    if (!WriteHeld()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

// With the default 65536-byte buffer and 60000 bytes held, a 10000-byte text flushes the 60000
// bytes and is then copied in; a 70000-byte text is written straight out after the flush.
std::streamsize OutputBuffer::xsputn(const char* text, std::streamsize count)
{
    if (m_error != 0) {
        return 0;
    }
    const auto size = static_cast<std::size_t>(count);
    if (size <= static_cast<std::size_t>(epptr() - pptr())) {
        std::memcpy(pptr(), text, size);
        pbump(static_cast<int>(count));
        return count;
    }
    // Text longer than the room left goes out after what is held, without being copied.
    if (!WriteHeld()) {
        return 0;
    }
    if (size >= m_buffer.size()) {
        return WriteAll(text, size) ? count : 0;
    }
    std::memcpy(pptr(), text, size);
    pbump(static_cast<int>(count));
    return count;
}

int OutputBuffer::sync()
{
    if (!WriteHeld()) {
        errno = m_error;
        return -1;
    }
    return 0;
}

} // namespace lectoria::cli
