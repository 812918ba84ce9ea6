# kpdf_install_pkgconfig(library description): installs library.pc, so that a host builds with
# `pkg-config --cflags --libs library` and includes <kestrelpdf/...> headers.
function(kpdf_install_pkgconfig pc_name pc_description)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/library.pc.in ${PROJECT_BINARY_DIR}/${pc_name}.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/${pc_name}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()
