# Shared libraries and modules are linked with every symbol resolved, so a missing dependency shows at
# build time rather than when a host loads them. clang resolves its sanitizer runtime only when the
# executable links, so sanitized clang builds leave those symbols to the executable.
function(kpdf_no_undefined target)
    if(NOT (KPDF_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
        target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
endfunction()
