# Converts an outline font into the BDF bitmap font the game draws with.
# Called as: cmake -DOTF2BDF=... -DSOURCE=... -DPIXELS=... -DRANGES=... -DOUTPUT=... -P make_font.cmake
#
# The converter reports a non-zero status even when it wrote a complete
# font, so the result is judged by the file itself: it must end with the
# ENDFONT line. A half-written font never replaces a good one: the output is
# written beside the target and renamed over it.

foreach(var OTF2BDF SOURCE PIXELS RANGES OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make_font.cmake: ${var} is not set")
  endif()
endforeach()

set(tmp "${OUTPUT}.part")
file(REMOVE "${tmp}")
execute_process(
  COMMAND "${OTF2BDF}" -p ${PIXELS} -r 72 -l "${RANGES}" -o "${tmp}" "${SOURCE}"
  RESULT_VARIABLE status
  ERROR_VARIABLE errors)

if(NOT EXISTS "${tmp}")
  message(FATAL_ERROR "otf2bdf wrote no font from ${SOURCE} (status ${status}): ${errors}")
endif()
file(SIZE "${tmp}" size)
if(size LESS 64)
  message(FATAL_ERROR "otf2bdf wrote an empty font from ${SOURCE}")
endif()
math(EXPR from "${size} - 16")
file(READ "${tmp}" tail OFFSET ${from})
if(NOT tail MATCHES "ENDFONT")
  file(REMOVE "${tmp}")
  message(FATAL_ERROR "otf2bdf wrote an incomplete font from ${SOURCE} (status ${status}): ${errors}")
endif()
file(RENAME "${tmp}" "${OUTPUT}")
