# vorn_embed(<target> <function> <file>...)
#
# Links files into a target, and defines `std::span<const vorn::EmbeddedFile> <function>()` to list them under
# their file names. The function is declared by whoever uses it, and may be qualified: `zelk::coreLibraryFiles`.
# The assembler reads the files, so a large one costs no compile time.
function(vorn_embed target function)
    string(REPLACE "::" ";" scopes "${function}")
    list(POP_BACK scopes name)
    list(JOIN scopes "::" namespace)

    set(blobs "")
    set(entries "")
    foreach(file IN LISTS ARGN)
        cmake_path(ABSOLUTE_PATH file NORMALIZE)
        cmake_path(GET file FILENAME fileName)
        string(MAKE_C_IDENTIFIER "${name}_${fileName}" symbol)
        string(APPEND blobs "VORN_EMBED(${symbol}, \"${file}\")\n")
        string(APPEND entries "        {\"${fileName}\", {${symbol}, ${symbol}_end}},\n")
        list(APPEND files "${file}")
    endforeach()

    set(source "${CMAKE_CURRENT_BINARY_DIR}/embedded/${name}.cpp")
    configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/Embedded.cpp.in" "${source}" @ONLY)
    set_source_files_properties("${source}" PROPERTIES OBJECT_DEPENDS "${files}")

    # ccache cannot see what the assembler reads, so this object never comes from it.
    add_library(embedded_${name} OBJECT "${source}")
    set_target_properties(embedded_${name} PROPERTIES CXX_COMPILER_LAUNCHER "")
    vorn_own_code(embedded_${name})
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:embedded_${name}>)
endfunction()
