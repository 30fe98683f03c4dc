# Batched compilation: with LM_UNITY_BUILD on, the sources of a library or a test
# program are compiled a few at a time, each batch one unit that includes them,
# so that the toolkit's and the test framework's headers are parsed once per batch
# rather than once per source. ./run-tests builds this way; ./run-program and a
# plain configure compile every source on its own.
#
# CMake's own unity build names the sources by absolute path, which puts the
# clone's folder into every unit (and into __FILE__) and keeps a compiler cache
# shared by clones in other folders from serving it. The batches here name each
# source relative to the top of the tree, found through the include path, so a
# batch compiles the same in any clone.
option(LM_UNITY_BUILD "Compile the sources of each library and test program in batches" OFF)
set(LM_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch in a batched build")

# Sources that do not build in a batch with others: they define names of their
# own that another source of the same target defines too. Paths from the top of
# the tree.
set(LM_UNITY_SINGLE_SOURCES
  core/lmnumeric.cpp
  core/lmrpncalc.h
  core/lmvariant.h
  core/lmwstring.cpp
  src/cockpit/controlframe.cpp
  src/cockpit/controlitemedit.cpp
  src/cockpit/controlitemerror.cpp
  src/cockpit/controlitemled.cpp
  src/cockpit/controlitempushbutton.cpp
  src/cockpit/controlitemsetpoint.cpp
  src/cockpit/controlitemsetpointcontroller.cpp
  src/cockpit/controlitemstatus.cpp
  src/cockpit/controlitemtool.cpp
  src/cockpit/controlitemxygraph.cpp
  src/cockpit/controlwarningdialog.cpp
  src/cockpit/deviceinfoframe.cpp
  src/cockpit/schematicdialog.cpp
  src/comm/dravoncomthread.h
  src/comm/dravonreplyevents.cpp
  src/comm/invertercomthread.cpp
  src/comm/invertercomthread.h
  src/comm/zsptableops.cpp
  src/documents/dravondocumentderived.cpp
  src/documents/dravondocumentwrites.cpp
  src/documents/inverterdocument.cpp
  src/documents/inverterdocumentconfig.cpp
  src/documents/inverterdocumentfiles.cpp
  src/documents/inverterdocumentformulas.cpp
  src/documents/inverterdocumentlists.cpp
  src/documents/inverterdocumentservices.cpp
  src/documents/solmaradocument.cpp
  src/documents/solmaradocumentoperations.cpp
  src/family2/solmaracomthread.cpp
  src/family2/solmaraparameterobjectvector.cpp
  src/family2/solmaraparametertemplates.cpp
  src/kit/portdialog.cpp
  src/params/dravonvalueblocks.cpp
  src/params/inverterparameterobjectvector.cpp
  src/params/inverterparametertemplates.cpp
  src/paramviews/parametergrid.cpp
  src/paramviews/parametergridcsv.cpp
  src/paramviews/parametergridedit.cpp
  src/paramviews/parametergridmenu.cpp
  src/paramviews/parametergridstyle.cpp
  src/paramviews/parametermainpanel.cpp
  src/paramviews/parametermenu.cpp
  src/paramviews/writeparametersdialog.cpp
  src/scope/oscilloscopecontrolpanel.cpp
  src/scope/oscilloscopecontrolpanelonline.cpp
  src/scope/oscilloscopediagrampanel.cpp
  src/service/errorstateframe.cpp
  src/service/lookuptablepanel.cpp
  src/service/selfcommissioning.cpp
  src/service/selfcommissioning.h
  src/shell/commandline.cpp
  src/shell/dialogs/aboutdialog.cpp
  src/shell/dialogs/accessleveldialog.cpp
  src/shell/dialogs/amortisationdialog.cpp
  src/shell/dialogs/bluetoothnamedialog.cpp
  src/shell/mainframe/mainframedevice.cpp
  src/shell/mainframe/mainframefirmware.cpp
  src/shell/mainframe/mainframeviews.cpp
  src/shell/panes/sidebarpanel.cpp
  tests/common.wx/bargraph_guitest.cpp
  tests/common.wx/choicepopup_guitest.cpp
  tests/common.wx/drawutil_guitest.cpp
  tests/common.wx/gradientbutton_guitest.cpp
  tests/common.wx/gridcelleditors_guitest.cpp
  tests/common.wx/language_guitest.cpp
  tests/common.wx/refreshtimerctrl_guitest.cpp
  tests/common.wx/roundgauge_guitest.cpp
  tests/common.wx/scopedata_test.cpp
  tests/core/lmnumbertext_test.cpp
  tests/core/lmnumeric_test.cpp
  tests/core/lmtextscan_test.cpp
  tests/core/lmvariant_test.cpp
  tests/core/rpncalc_test.cpp
  tests/core/spline_test.cpp
  tests/src/cockpit/controlframe_guitest.cpp
  tests/src/cockpit/controlitem_guitest.cpp
  tests/src/cockpit/controlitemclickable_guitest.cpp
  tests/src/cockpit/controlitemerror_guitest.cpp
  tests/src/cockpit/controlitemgauge_guitest.cpp
  tests/src/cockpit/controlitemonoff_guitest.cpp
  tests/src/cockpit/controlitempushbutton_guitest.cpp
  tests/src/cockpit/controlitempushbuttondrive_guitest.cpp
  tests/src/cockpit/controlitemsetpoint_guitest.cpp
  tests/src/cockpit/controlitemsetpointdrive_guitest.cpp
  tests/src/cockpit/controlitemtimegraph_guitest.cpp
  tests/src/cockpit/controlitemtimer_guitest.cpp
  tests/src/cockpit/controlitemtool_guitest.cpp
  tests/src/cockpit/controlitemvaluerow_guitest.cpp
  tests/src/cockpit/controlitemvaluerowdrive_guitest.cpp
  tests/src/cockpit/controlitemxytimegraph_guitest.cpp
  tests/src/cockpit/deviceinfoframe_guitest.cpp
  tests/src/cockpit/displayitemsdrive_guitest.cpp
  tests/src/cockpit/manualcontroldrives_guitest.cpp
  tests/src/cockpit/setpointediting_test.cpp
  tests/src/documents/inverterdocumentconfig_test.cpp
  tests/src/documents/inverterdocumentlists_test.cpp
  tests/src/documents/inverterdocumentservices_test.cpp
  tests/src/documents/solmaraderivedvalues_test.cpp
  tests/src/family2/solmaraconnection_threadtest.cpp
  tests/src/kit/connectionsuspender_threadtest.cpp
  tests/src/kit/inverterview_guitest.cpp
  tests/src/paramviews/parametergriddrive_guitest.cpp
  tests/src/paramviews/parametergridedit_guitest.cpp
  tests/src/paramviews/parametermenu_guitest.cpp
  tests/src/paramviews/writeparametersdialog_guitest.cpp
  tests/src/scope/oscilloscopecontrolpanelonline_guitest.cpp
  tests/src/scope/scopeexport_test.cpp
  tests/src/service/firmwareupdatedialog_guitest.cpp
  tests/src/service/selfcommissioningdrive_guitest.cpp
  tests/src/shell/closedrive_guitest.cpp
  tests/src/shell/mainframe/mainframefirmware_guitest.cpp
  tests/src/shell/mainframebatchsteps_guitest.cpp
  tests/src/shell/programbatch_guitest.cpp
  tests/src/shell/programdrive_guitest.cpp
  tests/src/shell/programrun_support.cpp
  tests/src/shell/sidebardrive_guitest.cpp
  tests/zsp_rm/zspfaults_test.cpp
  tests/zsp_rm/zsplink_test.cpp
  tests/zsp_rm/zsppacing_test.cpp
  tests/zsp_rm/zspserialport_test.cpp
  tools/fakedrive/fakedrive.h
  tools/fakedrive/fakeline.cpp
  zsp_rm/zspserialport.cpp
)

# Turns the C++ sources of each target into batches (call once every source
# has been added to the targets).
function(lm_unity_build)
  if(NOT LM_UNITY_BUILD)
    return()
  endif()
  foreach(target ${ARGN})
    if(TARGET ${target})
      _lm_unity_batch(${target})
    endif()
  endforeach()
endfunction()

function(_lm_unity_batch target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(batchable "")
  foreach(source ${sources})
    if(source MATCHES "^\\$<")
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
    if(NOT path MATCHES "\\.cpp$" OR relative MATCHES "^\\.\\./" OR relative IN_LIST LM_UNITY_SINGLE_SOURCES)
      continue()
    endif()
    list(APPEND batchable ${relative})
  endforeach()
  list(LENGTH batchable count)
  if(count LESS 2)
    return()
  endif()
  list(SORT batchable)

  set(folder ${PROJECT_BINARY_DIR}/unity/${target})
  set(batch_files "")
  set(content "")
  set(in_batch 0)
  set(number 0)
  foreach(relative ${batchable})
    string(APPEND content "#include \"${relative}\"\n")
    math(EXPR in_batch "${in_batch} + 1")
    if(in_batch EQUAL LM_UNITY_BATCH_SIZE)
      _lm_unity_write(${folder}/batch${number}.cpp "${content}")
      list(APPEND batch_files ${folder}/batch${number}.cpp)
      math(EXPR number "${number} + 1")
      set(content "")
      set(in_batch 0)
    endif()
  endforeach()
  if(in_batch GREATER 0)
    _lm_unity_write(${folder}/batch${number}.cpp "${content}")
    list(APPEND batch_files ${folder}/batch${number}.cpp)
  endif()

  list(TRANSFORM batchable PREPEND ${PROJECT_SOURCE_DIR}/)
  set_source_files_properties(${batchable} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${batch_files})
  # The batch finds its sources from the top of the tree.
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  # A batch whose sources collide is compiled source by source.
  get_target_property(launcher ${target} CXX_COMPILER_LAUNCHER)
  if(NOT launcher)
    set(launcher "")
  endif()
  set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER ${PROJECT_SOURCE_DIR}/cmake/lm-unity-compile ${launcher})
endfunction()

# Writes a batch only when its list changed, so that a new configure does not
# rebuild the batches that stayed the same.
function(_lm_unity_write file content)
  set(text "// Generated by CMake: sources compiled as one unit.\n${content}")
  if(EXISTS ${file})
    file(READ ${file} old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${file} "${text}")
endfunction()
