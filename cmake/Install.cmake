include(CMakePackageConfigHelpers)

install(TARGETS kestrelpdf EXPORT KestrelPdfTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/include/kestrelpdf/kestrelpdf.h ${KPDF_GENERATED_INCLUDE}/kestrelpdf/version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kestrelpdf)
# The reader library adds its own target (KestrelPdf::kestrelpdfr) to the same export set.
install(EXPORT KestrelPdfTargets NAMESPACE KestrelPdf::
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/KestrelPdf)

configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/KestrelPdfConfig.cmake.in
    ${CMAKE_BINARY_DIR}/KestrelPdfConfig.cmake
    INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/KestrelPdf)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/KestrelPdfConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/KestrelPdfConfig.cmake ${CMAKE_BINARY_DIR}/KestrelPdfConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/KestrelPdf)

kpdf_install_pkgconfig(kestrelpdf
    "Writes PDF files from images, text, paths and annotations; reads, renders, merges and splits PDFs")

# The licence and the notices of the linked libraries travel with the binaries.
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/NOTICE DESTINATION ${CMAKE_INSTALL_DOCDIR})
