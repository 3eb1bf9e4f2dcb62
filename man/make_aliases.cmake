# Writes one alias page per name on the NAME line of each section-3 page, and
# the list of every page to install.
#   cmake -Dpages=PAGE;... -Doutput=DIR -P make_aliases.cmake
# An alias is a one-line page, DIR/aliases/man3/<name>.3, that sources its
# page (".so man3/<page>"); man(1) follows it. A name that is a page of its
# own, or the page's own name, gets no alias; a name claimed by two pages, or
# one that is not a C or C++ name, fails the build.
cmake_minimum_required(VERSION 3.25)

set(alias_dir ${output}/aliases/man3)
file(REMOVE_RECURSE ${output}/aliases)
file(MAKE_DIRECTORY ${alias_dir})

set(page_names "")
foreach(page IN LISTS pages)
  get_filename_component(stem ${page} NAME_WE)
  list(APPEND page_names ${stem})
endforeach()

set(installed "")
set(claimed "")
foreach(page IN LISTS pages)
  get_filename_component(file_name ${page} NAME)
  get_filename_component(stem ${page} NAME_WE)
  get_filename_component(extension ${page} LAST_EXT)
  if(extension STREQUAL ".1")
    list(APPEND installed man1/${file_name})
    continue()
  endif()
  list(APPEND installed man3/${file_name})

  # The NAME section runs from ".SH NAME" to the next request; its names are
  # the comma-separated words before "\-".
  file(STRINGS ${page} lines)
  set(in_name OFF)
  set(name_text "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^\\.SH +\"?NAME\"?$")
      set(in_name ON)
    elseif(in_name AND line MATCHES "^\\.")
      break()
    elseif(in_name)
      string(APPEND name_text " ${line}")
    endif()
  endforeach()
  string(FIND "${name_text}" "\\-" dash)
  if(dash LESS 0)
    message(FATAL_ERROR "${page}: no NAME line of the form 'name, ... \\- summary'")
  endif()
  string(SUBSTRING "${name_text}" 0 ${dash} names)
  string(REPLACE "," ";" names "${names}")
  foreach(name IN LISTS names)
    string(STRIP "${name}" name)
    # C names, and C++ names qualified by their namespace (man-db finds
    # ordered_queue::queue as it finds a Perl module's page).
    if(NOT name MATCHES "^[A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_][A-Za-z0-9_]*)*$")
      message(FATAL_ERROR "${page}: '${name}' on the NAME line is not a C or C++ name")
    endif()
    if(name IN_LIST page_names)
      continue()
    endif()
    if(name IN_LIST claimed)
      message(FATAL_ERROR "${page}: ${name} is named by another page too")
    endif()
    list(APPEND claimed ${name})
    file(WRITE ${alias_dir}/${name}.3 ".so man3/${file_name}\n")
    list(APPEND installed man3/${name}.3)
  endforeach()
endforeach()

list(SORT installed)
list(JOIN installed "\n" listing)
file(WRITE ${output}/installed_pages.txt "${listing}\n")
