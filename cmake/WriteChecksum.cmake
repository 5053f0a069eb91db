# SPDX-License-Identifier: GPL-3.0-or-later
# Writes FILE.md5 beside FILE, in the format md5sum reads ("HASH  NAME"). The program checks its
# media module against it before loading the module: a damaged library can end the process the
# moment the dynamic linker touches it, so it must be recognised before that. MD5 finds any
# accidental change and is the quickest digest both CMake and Qt have (it is no defence against
# someone who can write the module, who can write this file as well).
# Run with  cmake -DFILE=... -P WriteChecksum.cmake, or include()d with FILE set.
if(NOT FILE)
    message(FATAL_ERROR "WriteChecksum.cmake needs FILE")
endif()
file(MD5 "${FILE}" checksum)
get_filename_component(name "${FILE}" NAME)
file(WRITE "${FILE}.md5" "${checksum}  ${name}\n")
