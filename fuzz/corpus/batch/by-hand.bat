@ECHO OFF
REM by hand
:label
cd /D "/tmp/a b"
tool a""b "open to the end
	ECHO.done 

EXIT /B 256