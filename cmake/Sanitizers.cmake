if(TARVISK_SANITIZE)
  add_compile_options(-fsanitize=${TARVISK_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${TARVISK_SANITIZE})
endif()
