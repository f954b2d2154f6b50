# vorn_embed_web_client(<target> <function>)
#
# Makes the live-coding page from resources/web and embeds its files, as vorn_embed does. The target can include
# "web/BundleNames.h" for the names under which the page asks for its script and its style sheet.
function(vorn_embed_web_client target function)
    set(sources
        example.lua index.html mark.svg
        src/completion.js src/connection.js src/console.js src/draft.js src/editor.js src/flash.js
        src/highlighting.js src/main.js src/status.js
        styles/console.css styles/editor.css styles/layout.css styles/main.css styles/theme.css
        tools/BundleNames.h.in tools/build.cjs tools/icons.cjs)
    set(sourceFolder "${PROJECT_SOURCE_DIR}/resources/web")
    list(TRANSFORM sources PREPEND "${sourceFolder}/")

    set(android-icon 36 48 72 96 144 192)
    set(apple-icon 57 60 72 76 114 120 144 152 180)
    set(favicon 16 32 96)
    set(ms-icon 70 144 150 310)
    set(icons apple-icon.png apple-icon-precomposed.png)
    foreach(family android-icon apple-icon favicon ms-icon)
        foreach(size IN LISTS ${family})
            list(APPEND icons ${family}-${size}x${size}.png)
        endforeach()
    endforeach()

    set(files
        index.html index.js index.css favicon.ico manifest.json browserconfig.xml ${icons}
        JetBrainsMono-Regular.woff2 JetBrainsMono-Medium.woff2 JetBrainsMono-Bold.woff2)
    set(outputFolder "${CMAKE_CURRENT_BINARY_DIR}/web")
    list(TRANSFORM files PREPEND "${outputFolder}/")

    add_custom_command(
        OUTPUT "${outputFolder}/BundleNames.h" ${files}
        COMMAND "${CMAKE_COMMAND}" -E env "NODE_PATH=${VORN_NODE_MODULES}"
                "${VORN_NODE}" "${sourceFolder}/tools/build.cjs" "${outputFolder}" ${icons}
        DEPENDS ${sources}
        COMMENT "Making the live-coding page"
        VERBATIM)

    vorn_embed(${target} ${function} ${files})
    target_sources(${target} PRIVATE "${outputFolder}/BundleNames.h")
    target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_BINARY_DIR}")
endfunction()
