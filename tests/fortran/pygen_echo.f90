! The soil-layer echo expected by the PyGenEcho test of tests/pygen_test.cpp:
! the same layouts and values, printed by gfortran once and copied into the
! test. Build: gfortran -ffree-line-length-none pygen_echo.f90
program echo
  implicit none
  double precision :: pi, phi
  pi = 3.1415998935699463d0
  write(*,"(//6X,'**************************************************'/6X,'*        SOIL LAYERS AND STRENGTH DATA           *'/6X,'**************************************************'/)")
  write(*,"(/9X,'X AT THE SURFACE OF EXCAVATION SIDE     = ',F10.2,A3)") 120d0/12d0, ' FT'
  write(*,"(/9X,I1,' LAYER(S) OF SOIL')") 2
  write(*,"(/9X,'LAYER',I3)") 1
  write(*,"(9X,A)") 'THE SOIL IS A SOFT CLAY'
  write(*,"(9X,'              CYCLIC MODEL')")
  write(*,"(/9X,'LAYER',I3)") 2
  write(*,"(9X,A)") 'THE SOIL IS A SAND'
  write(*,"(9X,'              CYCLIC MODEL')")
  write(*,"(//9X,'DISTRIBUTION OF EFFECTIVE UNIT WEIGHT WITH DEPTH'/27X,I2,' POINTS'//16X,'X,',A2,3X,'WEIGHT,',A3,A1,A2,A2,A1)") 4,'FT','LBS','/','IN','**','3'
  write(*,"(5X,F15.4,1P,E15.4)") 120d0/12d0, 0.065d0
  write(*,"(5X,F15.4,1P,E15.4)") 150d0/12d0, 0.065d0
  write(*,"(5X,F15.4,1P,E15.4)") 150d0/12d0, 0.07d0-0.036d0
  write(*,"(5X,F15.4,1P,E15.4)") 400d0/12d0, 0.07d0-0.036d0
  write(*,"(//9X,'DISTRIBUTION OF STRENGTH PARAMETERS WITH DEPTH'/27X,I2,' POINTS'//16X,'X,',A2,5X,'C,',A3,A1,A2,A2,A1,6X,'PHI,DEGREE ',6X,'E50',3X,3X,'KPY,',A3,A1,A2,A2,A1,2X)") 4,'FT','LBS','/','IN','**','2','LBS','/','IN','**','3'
  write(*,"(5X,F15.2,2X,1P,E13.4,2X,0P,F13.3,1P,E15.4,2X,1P,E13.4)") 10d0, 2d0, 0d0, 0.01d0, 0d0
  write(*,"(5X,F15.2,2X,1P,E13.4,2X,0P,F13.3,1P,E15.4,2X,1P,E13.4)") 15d0, 3d0, 0d0, 0.01d0, 0d0
  write(*,"(5X,F15.2,2X,1P,E13.4,2X,0P,F13.3,1P,E15.4,2X,1P,E13.4)") 15d0, 0d0, 30d0, 0d0, 60d0
  phi = (30d0*pi/180d0 + (84d0/220d0)*(36d0*pi/180d0 - 30d0*pi/180d0))*180d0/pi
  write(*,"(5X,F15.2,2X,1P,E13.4,2X,0P,F13.3,1P,E15.4,2X,1P,E13.4)") 264d0/12d0, 0d0, phi, 0d0, 60d0
  write(*,"(/9X,'REDUCTION FACTORS FOR CLOSELY-SPACED WALL ELEMENTS'/7X,'                                 '/7X,'      DEPTH     P-FACTOR     Y-FACTOR        '/)")
  write(*,"(12X,F7.2,4X,F6.2,6X,F6.2)") 10d0, 0.8d0, 0.9d0
  write(*,"(12X,F7.2,4X,F6.2,6X,F6.2)") 50d0, 0.6d0, 0.7d0
  write(*,"(//8X,'P-Y CURVES DATA'/)")
end program
