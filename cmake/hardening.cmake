# The hardening flags a Debian package carries (what `dpkg-buildflags` gives
# a package build): buffer-overflow checks in the C library's string and
# memory functions, stack protectors, and a read-only relocation table
# resolved at start-up.
#
# On by default, so the tests run the programs as the package ships them; the
# sanitizer and fuzz builds go without (the sanitizers check every access
# themselves, and the C library's checked variants of the string functions
# would pass by some of their interceptors). `-DTRK2SCENE_HARDEN=OFF` builds
# without, to measure what the flags cost.
# None of them touches floating point: the scene file stays the same bytes.
option(TRK2SCENE_HARDEN "Build with the usual hardening flags of a Debian package" ON)

if(TRK2SCENE_HARDEN AND NOT TRK2SCENE_SANITIZE AND NOT TRK2SCENE_FUZZ)
  # The fortified functions need the optimiser to know buffer sizes; without
  # optimisation the C library warns and leaves them out, so an unoptimised
  # build goes without them.
  add_compile_options(
    -fstack-protector-strong
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  if(WIN32)
    # A Windows program's own: relocatable anywhere in the address space
    # (ASLR, also above 4 GB), no code run from data pages; the stack
    # protector named at the link, so that its runtime comes in.
    add_link_options(-fstack-protector-strong -Wl,--dynamicbase,--nxcompat,--high-entropy-va)
  else()
    add_link_options(-Wl,-z,relro,-z,now)
  endif()
endif()
