# Project-wide compiler flags: warnings everywhere, optionally fatal, and the
# sanitizer build used by CI.
add_compile_options(-Wall -Wextra -Wpedantic)
if(CRV415_WERROR)
  add_compile_options(-Werror)
endif()
if(CRV415_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
