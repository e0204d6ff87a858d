# Windows resources of the programs: the icon, version information and a
# manifest, compiled by windres into each .exe. The manifests declare the
# Windows versions the programs are made for and UTF-8 as their ANSI code
# page; the window's also asks for visual styles and per-monitor scaling.

set(DICTCONV_WINDOWS_DIR ${PROJECT_SOURCE_DIR}/packaging/windows)
set(DICTCONV_RC_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
set(DICTCONV_RC_VERSION_COMMAS ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)
set(DICTCONV_MANIFEST_COMMON [=[
  <trustInfo xmlns="urn:schemas-microsoft-com:asm.v3">
    <security>
      <requestedPrivileges>
        <requestedExecutionLevel level="asInvoker" uiAccess="false"/>
      </requestedPrivileges>
    </security>
  </trustInfo>
  <compatibility xmlns="urn:schemas-microsoft-com:compatibility.v1">
    <application>
      <supportedOS Id="{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"/><!-- 7 -->
      <supportedOS Id="{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"/><!-- 8 -->
      <supportedOS Id="{1f676c76-80e1-4239-95bb-83d0f6d0da78}"/><!-- 8.1 -->
      <supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/><!-- 10, 11 -->
    </application>
  </compatibility>
  <application xmlns="urn:schemas-microsoft-com:asm.v3">
    <windowsSettings>
      <activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">UTF-8</activeCodePage>@DICTCONV_MANIFEST_DPI@
    </windowsSettings>
  </application>]=])

# Gives Target (the program Name.exe) its resources; Description is the
# version information's file description, Manifest the template to use.
function(dictconv_windows_resources target description manifest)
  set(DICTCONV_RC_NAME ${target})
  set(DICTCONV_RC_DESCRIPTION "${description}")
  set(DICTCONV_RC_ICON ${PROJECT_SOURCE_DIR}/packaging/icons/dictconv.ico)
  set(DICTCONV_MANIFEST_DPI "")
  if(manifest STREQUAL "dictconv.manifest")
    set(DICTCONV_MANIFEST_DPI [=[
      <dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>
      <dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>]=])
  endif()
  set(out ${CMAKE_BINARY_DIR}/windows-resources/${target})
  string(CONFIGURE "${DICTCONV_MANIFEST_COMMON}" DICTCONV_MANIFEST_COMMON @ONLY)
  configure_file(${DICTCONV_WINDOWS_DIR}/${manifest} ${out}/${target}.manifest @ONLY)
  set(DICTCONV_RC_MANIFEST ${out}/${target}.manifest)
  configure_file(${DICTCONV_WINDOWS_DIR}/Program.rc.in ${out}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${out}/${target}.rc)
  # The manifest is the resource's: MSVC's linker must not add one of its own.
  if(MSVC)
    target_link_options(${target} PRIVATE /MANIFEST:NO)
  endif()
endfunction()
