# Writes FILE.sha256 beside FILE, in the format sha256sum reads ("HASH  NAME"). The program checks
# its media module against it before loading the module: a damaged library can end the process the
# moment the dynamic linker touches it, so it must be recognised before that.
# Run with  cmake -DFILE=... -P WriteChecksum.cmake, or include()d with FILE set.
if(NOT FILE)
    message(FATAL_ERROR "WriteChecksum.cmake needs FILE")
endif()
file(SHA256 "${FILE}" checksum)
get_filename_component(name "${FILE}" NAME)
file(WRITE "${FILE}.sha256" "${checksum}  ${name}\n")
