; The Windows installer of Pellicor and Quenmark, made by scripts/windows_installer.sh with
; makensis: the files of the release archive, a Start-menu entry for each window, the
; command-line programs on PATH if asked, and an uninstaller listed in Apps & features that
; removes what was installed and nothing else (no NGP.ini: settings are the user's).
;
; Defines given by the script: VERSION, STAGE (the archive's files, LICENSE.txt among them),
; FILES (an include that installs them), UNFILES (one that deletes them), SHORTCUTS and
; UNSHORTCUTS (includes that make and delete each window's Start-menu entry), FIRST (one that
; defines FIRST_WINDOW, the program whose icon Apps & features shows), OUTFILE.
;
; Per-user by default, without elevation, into %LOCALAPPDATA%\Programs\Pellicor; machine-wide
; into Program Files when run elevated. Switches: /S silent, /CURRENTUSER a per-user install
; even when elevated, /ALLUSERS a machine-wide one (it needs elevation), /ADDTOPATH the
; command-line programs on PATH, /D=FOLDER the folder (last, as NSIS wants it).

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include LogicLib.nsh
!include FileFunc.nsh
!include WinMessages.nsh
!include StrFunc.nsh
${StrStr}
${UnStrRep}

!include "${FIRST}"
!define APP "Pellicor"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pellicor"
!define MACHINE_ENVIRONMENT "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"

Name "Pellicor and Quenmark ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "Pellicor and Quenmark ${VERSION}"
ShowInstDetails show
ShowUninstDetails show
LicenseData "${STAGE}\LICENSE.txt"
LicenseForceSelection checkbox

Var machineWide ; 1: for every user, 0: for the current one

Page license
Page components
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  ${GetParameters} $R0
  StrCpy $machineWide 0
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 == "Admin"
    StrCpy $machineWide 1
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/CURRENTUSER" $1
  ${IfNot} ${Errors}
    StrCpy $machineWide 0
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/ALLUSERS" $1
  ${IfNot} ${Errors}
    ${If} $0 != "Admin"
      MessageBox MB_ICONSTOP "A machine-wide install needs to be run as administrator." /SD IDOK
      SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
      Quit
    ${EndIf}
    StrCpy $machineWide 1
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/ADDTOPATH" $1
  ${IfNot} ${Errors}
    SectionSetFlags 1 ${SF_SELECTED}
  ${EndIf}
  ; /D= has set INSTDIR already when given.
  ${If} $machineWide == 1
    SetShellVarContext all
    ${If} $INSTDIR == ""
      StrCpy $INSTDIR "$PROGRAMFILES64\${APP}"
    ${EndIf}
  ${Else}
    SetShellVarContext current
    ${If} $INSTDIR == ""
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs\${APP}"
    ${EndIf}
  ${EndIf}
FunctionEnd

; Whether the key holds a value of that name, whatever its length: ReadRegStr fails alike for a
; value that is missing and one longer than the installer's strings.
!macro HasValue ROOT KEY NAME RESULT
  StrCpy ${RESULT} 0
  StrCpy $R9 0
  ${Do}
    EnumRegValue $R8 ${ROOT} "${KEY}" $R9
    ${If} $R8 == ""
      ${Break}
    ${EndIf}
    ${If} $R8 == "${NAME}"
      StrCpy ${RESULT} 1
      ${Break}
    ${EndIf}
    IntOp $R9 $R9 + 1
  ${Loop}
!macroend

; PATH is read whole or left alone: a value cut to the installer's string length and written
; back would lose the user's other folders.
!macro AddToPath ROOT KEY
  ClearErrors
  ReadRegStr $0 ${ROOT} "${KEY}" "Path"
  ${If} ${Errors}
    !insertmacro HasValue ${ROOT} "${KEY}" "Path" $1
    ${If} $1 == 1
      DetailPrint "PATH is too long to be changed here: add $INSTDIR to it yourself."
      Goto pathDone_${ROOT}
    ${EndIf}
    StrCpy $0 ""
  ${EndIf}
  ${StrStr} $1 ";$0;" ";$INSTDIR;"
  ${If} $1 != ""
    DetailPrint "$INSTDIR is on PATH already."
    Goto pathDone_${ROOT}
  ${EndIf}
  StrLen $1 "$0;$INSTDIR"
  ${If} $1 >= ${NSIS_MAX_STRLEN}
    DetailPrint "PATH is too long to be changed here: add $INSTDIR to it yourself."
    Goto pathDone_${ROOT}
  ${EndIf}
  ${If} $0 == ""
    StrCpy $0 "$INSTDIR"
  ${Else}
    StrCpy $0 "$0;$INSTDIR"
  ${EndIf}
  WriteRegExpandStr ${ROOT} "${KEY}" "Path" $0
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "AddedToPath" 1
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
  DetailPrint "Added $INSTDIR to PATH"
  pathDone_${ROOT}:
!macroend

!macro RemoveFromPath ROOT KEY
  ClearErrors
  ReadRegStr $0 ${ROOT} "${KEY}" "Path"
  ${IfNot} ${Errors}
    ${If} $0 == "$INSTDIR"
      DeleteRegValue ${ROOT} "${KEY}" "Path"
    ${Else}
      ; The folder as an entry of its own, wherever a later change put it.
      ${UnStrRep} $1 ";$0;" ";$INSTDIR;" ";"
      StrCpy $1 $1 "" 1
      StrCpy $1 $1 -1
      ${If} $1 != $0
        WriteRegExpandStr ${ROOT} "${KEY}" "Path" $1
      ${EndIf}
    ${EndIf}
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
  ${EndIf}
!macroend

Section "Pellicor and Quenmark (required)" SecMain
  SectionIn RO
  SetOutPath "$INSTDIR"
  !include "${FILES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The windows keep NGP.ini in the folder they start in: the user's own folder, as on Linux.
  ${If} $machineWide == 1
    StrCpy $OUTDIR "%USERPROFILE%"
  ${Else}
    StrCpy $OUTDIR "$PROFILE"
  ${EndIf}
  !include "${SHORTCUTS}"
  SetOutPath "$INSTDIR"

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Pellicor and Quenmark"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "The Pellicor and Quenmark developers"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${FIRST_WINDOW}.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "MachineWide" $machineWide
  SectionGetSize ${SecMain} $0
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "Command-line programs on PATH" SecPath
  ${If} $machineWide == 1
    !insertmacro AddToPath HKLM "${MACHINE_ENVIRONMENT}"
  ${Else}
    !insertmacro AddToPath HKCU "Environment"
  ${EndIf}
SectionEnd

Function un.onInit
  ; Machine-wide when the machine's uninstall entry names this folder.
  StrCpy $machineWide 0
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    StrCpy $machineWide 1
    UserInfo::GetAccountType
    Pop $1
    ${If} $1 != "Admin"
      MessageBox MB_ICONSTOP "Pellicor was installed for every user: run its uninstaller as administrator." /SD IDOK
      SetErrorLevel 740
      Quit
    ${EndIf}
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
FunctionEnd

Section "Uninstall"
  ReadRegDWORD $3 SHCTX "${UNINSTALL_KEY}" "AddedToPath"
  ${If} $3 == 1
    ${If} $machineWide == 1
      !insertmacro RemoveFromPath HKLM "${MACHINE_ENVIRONMENT}"
    ${Else}
      !insertmacro RemoveFromPath HKCU "Environment"
    ${EndIf}
  ${EndIf}
  !include "${UNSHORTCUTS}"
  !include "${UNFILES}"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: an NGP.ini (or anything else of the user's) keeps the folder.
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
