# kpdf_warnings(target): the warning set for our own code.
function(kpdf_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wnon-virtual-dtor $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)
    if(KPDF_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
