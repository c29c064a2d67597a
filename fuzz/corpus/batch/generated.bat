qcsg.exe -wadinclude "/home/u/My Maps/x.wad" "/home/u/My Maps/castle"
qbsp2.exe /home/u/maps/castle
vis.exe -fast /home/u/maps/castle
qrad.exe -extra -lights "/a b/lights.rad" /home/u/maps/castle
COPY "/home/u/My Maps/castle.bsp" "/home/u/hl/maps"
COPY /home/u/maps/castle.pts /home/u/hl/maps
