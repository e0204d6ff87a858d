; The Windows installer of Dictionary Converter: the licence, the window
; (dictconv.exe) and the two command-line tools under Program Files, a
; Start-menu shortcut for the window, on request the folder in the user's
; own PATH, and an uninstaller listed in Apps & features that takes away
; what the installer put there and nothing else.
; Made by scripts/windows-installer.sh:
;   makensis -DVERSION=1.0.0 -DSTAGE=<folder of the three programs and LICENSE.txt>
;            -DOUTFILE=<setup.exe> -DICON=<dictconv.ico> dictconv.nsi
; Silent: setup.exe /S [/ADDTOPATH] [/D=folder]; Uninstall.exe /S.

; A 64-bit installer for the 64-bit programs: it also runs where Windows
; (or Wine) has no 32-bit subsystem, and it sees the 64-bit registry and
; Program Files without redirection.
Target amd64-unicode
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "WordFunc.nsh"
!include "Sections.nsh"

!define PRODUCT "Dictionary Converter"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\DictionaryConverter"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ManifestDPIAware true
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=1033 "CompanyName" "Dictionary Converter developers"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 the Dictionary Converter authors, MIT licence"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\dictconv.exe"
; The licence asks nothing of the user who only runs the programs: the
; page tells it, and Next goes on.
!define MUI_LICENSEPAGE_TEXT_TOP "Dictionary Converter is free software under the MIT licence:"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "The licence is installed with the programs (LICENSE.txt). Click Next to continue."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Dictionary Converter" SectionPrograms
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${STAGE}/dictconv.exe"
  File "${STAGE}/makedawg.exe"
  File "${STAGE}/dawg.exe"
  File "${STAGE}/LICENSE.txt"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\dictconv.exe" "" "$INSTDIR\dictconv.exe" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Dictionary Converter developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\dictconv.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; Apps & features shows the size in KiB.
  SectionGetSize ${SectionPrograms} $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; The user's own PATH (HKCU\Environment), never the system's: only the
; account that installs gets the tools in its command prompts, and only when
; it asks (the box on the components page, or /ADDTOPATH with /S).
Section /o "Add makedawg and dawg to my PATH" SectionPath
  Push "+$INSTDIR"
  Call EditUserPath
SectionEnd

Function .onInit
  SetRegView 64
  SetShellVarContext all
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/ADDTOPATH" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SectionPath}
  ${EndIf}
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

; Adds ("+FOLDER") or removes ("-FOLDER") a folder in the user's PATH, the
; other entries kept as they are, the value's type (REG_EXPAND_SZ) too. A
; PATH longer than the installer's strings (NSIS_MAX_STRLEN) is left alone,
; as a shortened one would lose entries: the user is told instead.
!macro EDIT_USER_PATH PREFIX
Function ${PREFIX}EditUserPath
  Exch $R0
  Push $R1
  Push $R2
  Push $R3
  ClearErrors
  ReadRegStr $R1 HKCU "Environment" "Path"
  ${If} ${Errors}
    ; No value, or one too long to read: told apart by looking for its name.
    StrCpy $R2 0
    ${Do}
      EnumRegValue $R3 HKCU "Environment" $R2
      ${If} $R3 == ""
        ${ExitDo}
      ${EndIf}
      ${If} $R3 == "Path"
        MessageBox MB_OK|MB_ICONEXCLAMATION "Your PATH is too long for the installer to change it safely. Please change it yourself: $R0" /SD IDOK
        Goto done
      ${EndIf}
      IntOp $R2 $R2 + 1
    ${Loop}
    StrCpy $R1 ""
  ${EndIf}
  StrLen $R2 $R1
  StrLen $R3 $R0
  IntOp $R2 $R2 + $R3
  ${If} $R2 >= ${NSIS_MAX_STRLEN}
    MessageBox MB_OK|MB_ICONEXCLAMATION "Your PATH is too long for the installer to change it safely. Please change it yourself: $R0" /SD IDOK
    Goto done
  ${EndIf}
  ${${PREFIX}WordAdd} $R1 ";" $R0 $R2
  ${If} $R2 == $R1
    Goto done
  ${EndIf}
  ${If} $R2 == ""
    DeleteRegValue HKCU "Environment" "Path"
  ${Else}
    WriteRegExpandStr HKCU "Environment" "Path" $R2
  ${EndIf}
  ; Programs started from now on (Explorer's, new command prompts) see it.
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
done:
  Pop $R3
  Pop $R2
  Pop $R1
  Pop $R0
FunctionEnd
!macroend
!insertmacro EDIT_USER_PATH ""
!insertmacro EDIT_USER_PATH "un."

Section "Uninstall"
  ; The entry in the PATH of the user who uninstalls, if it is there.
  Push "-$INSTDIR"
  Call un.EditUserPath
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$INSTDIR\dictconv.exe"
  Delete "$INSTDIR\makedawg.exe"
  Delete "$INSTDIR\dawg.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\Uninstall.exe"
  ; Only when empty: files the user put there stay.
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
