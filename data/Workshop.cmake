# The sample game's workshop (included by data/CMakeLists.txt): its
# background, objects, controls and tabs, drawn at build time by
# tools/gen_sample_workshop.py and put together by mkjpeg and sprtool (its
# sounds are the click, staged with the modules' sounds). Sprites are
# centred on their position (entries are name:frame count:x and y of the
# frames' top-left corner from their centre); the carrying cursor's tip is
# its position, and so is a page tab's top-left corner: the workshop hits a
# tab in the box that starts at its position.
set(workshop_dir ${CMAKE_CURRENT_BINARY_DIR}/workshop)
set(workshop_sprites I_interrogation:1:-26:-26 formula:2:-9:-9 A_Orla:1:-38:-55 a_menu:4:-32:-13
    a_pda:4:-32:-13 A_Objectif:4:-32:-13 A_Auto:4:-36:-7 A_encyclo:2:-18:-18 A_Clef:2:-21:-24
    A_Bouton_combinaison_up:4:-10:-10 A_Bouton_combinaison_down:4:-10:-10 A_Volet:6:-200:-5 c_atelier:1:0:0)
foreach(tab RANGE 1 8)
  list(APPEND workshop_sprites A_Onglet0${tab}_highlight:1:0:0 A_Onglet0${tab}_grise:1:0:0)
endforeach()
# The objects that combine: a cage with a hole and wicker make a mended
# cage, which comes apart again; a coconut opened with the knife gives its
# flesh and its fibres.
foreach(object CagePercee Osier CageReparee NoixDeCoco Couteau NoixDeCocoEpluchee FibresDeCoco)
  list(APPEND workshop_sprites O_${object}:3:-26:-26)
endforeach()

stage_drawn_sprites(${workshop_dir} spr workshop_frames ${workshop_sprites})
add_custom_command(OUTPUT ${workshop_frames} ${workshop_dir}/Atelier.png
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/gen_sample_workshop.py ${workshop_dir}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/gen_sample_workshop.py ${PROJECT_SOURCE_DIR}/tools/gen_sample_controls.py)
add_custom_command(OUTPUT ${stage_dir}/Jpg/Atelier.jpg
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage_dir}/Jpg
  COMMAND mkjpeg ${workshop_dir}/Atelier.png ${stage_dir}/Jpg/Atelier.jpg
  DEPENDS mkjpeg ${workshop_dir}/Atelier.png)
list(APPEND staged ${stage_dir}/Jpg/Atelier.jpg)
list(APPEND list_entries "file:Jpg\\Atelier.jpg:0:1")
