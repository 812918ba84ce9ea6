# The layers of src/ (src/layers.txt): each folder is a static library that links the folders it
# uses and whose include path holds only itself and the folders below it, so that an include of a
# higher or unrelated folder does not compile.

# kpdf_read_layers(file): KPDF_LAYERS, the folders from the bottom up, and KPDF_LAYER_USES_<folder>
# (with "/" as "_"), the folders each one names.
macro(kpdf_read_layers file)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    file(STRINGS ${file} kpdf_layer_lines REGEX "^[a-z]")
    set(KPDF_LAYERS "")
    foreach(line ${kpdf_layer_lines})
        if(NOT line MATCHES "^([a-z/]+):(.*)$")
            message(FATAL_ERROR "${file}: not a 'folder: folders' line: ${line}")
        endif()
        set(kpdf_layer_folder ${CMAKE_MATCH_1})
        separate_arguments(kpdf_layer_uses UNIX_COMMAND "${CMAKE_MATCH_2}")
        foreach(used ${kpdf_layer_uses})
            if(NOT used IN_LIST KPDF_LAYERS)
                message(FATAL_ERROR "${file}: ${kpdf_layer_folder} uses ${used}, which is not listed above it")
            endif()
        endforeach()
        string(REPLACE "/" "_" kpdf_layer_id ${kpdf_layer_folder})
        set(KPDF_LAYER_USES_${kpdf_layer_id} ${kpdf_layer_uses})
        list(APPEND KPDF_LAYERS ${kpdf_layer_folder})
    endforeach()
endmacro()

# kpdf_layer_target(folder out): the library of a folder, kestrel_<folder with / as _>.
function(kpdf_layer_target folder out)
    string(REPLACE "/" "_" id ${folder})
    set(${out} kestrel_${id} PARENT_SCOPE)
endfunction()

# kpdf_layer_below(folder out): the folders a folder may include besides itself.
function(kpdf_layer_below folder out)
    string(REPLACE "/" "_" id ${folder})
    set(below "")
    foreach(used ${KPDF_LAYER_USES_${id}})
        kpdf_layer_below(${used} used_below)
        list(APPEND below ${used} ${used_below})
    endforeach()
    list(REMOVE_DUPLICATES below)
    set(${out} ${below} PARENT_SCOPE)
endfunction()

# kpdf_layer_library(folder): the include path and the links of the folder's library, which exists.
# The include path is a folder of links in the build tree, one per visible folder of src/; it is
# public, since whatever uses this folder may see what this folder sees.
function(kpdf_layer_library folder)
    kpdf_layer_target(${folder} target)
    kpdf_layer_below(${folder} below)
    string(REPLACE "/" "_" id ${folder})
    set(root ${CMAKE_BINARY_DIR}/layers/${id})
    set(visible ${folder} ${below})
    # A folder is shown through its link; one whose parent is shown needs none of its own.
    set(links "")
    foreach(shown ${visible})
        get_filename_component(parent ${shown} DIRECTORY)
        if(NOT parent OR NOT parent IN_LIST visible)
            list(APPEND links ${shown})
        endif()
    endforeach()
    file(GLOB_RECURSE existing LIST_DIRECTORIES true ${root}/*)
    foreach(entry ${existing})
        file(RELATIVE_PATH name ${root} ${entry})
        if(IS_SYMLINK ${entry} AND NOT name IN_LIST links)
            file(REMOVE ${entry})
        endif()
    endforeach()
    foreach(link ${links})
        get_filename_component(parent ${root}/${link} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        if(IS_DIRECTORY ${root}/${link} AND NOT IS_SYMLINK ${root}/${link})
            file(REMOVE_RECURSE ${root}/${link}) # links of its subfolders only
        endif()
        if(NOT IS_SYMLINK ${root}/${link})
            file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${link} ${root}/${link} SYMBOLIC)
        endif()
    endforeach()
    target_include_directories(${target} PUBLIC
        $<BUILD_INTERFACE:${root}>
        $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/include>
        $<BUILD_INTERFACE:${KPDF_GENERATED_INCLUDE}>)
    foreach(used ${KPDF_LAYER_USES_${id}})
        kpdf_layer_target(${used} used_target)
        target_link_libraries(${target} PUBLIC ${used_target})
    endforeach()
    # The public header exports (rather than imports) its functions while the library is built.
    target_compile_definitions(${target} PRIVATE KESTRELPDF_BUILDING)
    kpdf_warnings(${target})
endfunction()
