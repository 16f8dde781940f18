# R57_SANITIZE=address  -> AddressSanitizer + UndefinedBehaviorSanitizer
# R57_SANITIZE=thread   -> ThreadSanitizer
set(R57_SANITIZE "" CACHE STRING "Sanitizer build: empty, address or thread")
set_property(CACHE R57_SANITIZE PROPERTY STRINGS "" address thread)

if(R57_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(R57_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT R57_SANITIZE STREQUAL "")
  message(FATAL_ERROR "R57_SANITIZE must be empty, address or thread")
endif()
