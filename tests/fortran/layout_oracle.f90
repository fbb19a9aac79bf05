! Expected lines for the layout writer's tests, produced by gfortran.
!
! Each case starts with a line "#<id>" and is followed by the lines its
! writes produce. tests/layout_writer_test.cpp holds the same cases under the
! same ids. Where the engine's writer deliberately differs from gfortran the
! oracle is written so that both mean the same thing:
!   - the engine's trailing '\' (line left open) is gfortran's '$';
!   - a text handed to the engine is a fixed-length text padded with blanks
!     on the right, so short texts in an Aw field are held here in a
!     CHARACTER variable of the field's width.
! A case whose last write leaves the line open is closed by an empty write,
! as closing the engine's channel ends the open line.
program layout_oracle
  use, intrinsic :: ieee_arithmetic
  implicit none
  integer, parameter :: dp = kind(1d0)
  character(len=5) :: c5
  character(len=16) :: c16
  real(dp) :: pinf, ninf, qnan
  integer :: i, j
  character(len=600) :: fmt

  ! Values swept through every layout of the sweep below.
  real(dp), parameter :: sweep(48) = [ &
    0.0_dp, -0.0_dp, 1.0e-300_dp, -1.0e-100_dp, 1.0e-50_dp, 3.14159e-7_dp, &
    4.9999e-4_dp, 5.0e-4_dp, -5.0e-4_dp, 1.5e-3_dp, 2.5e-3_dp, 0.0125_dp, &
    0.1_dp, 0.2_dp, -0.3_dp, 0.5_dp, 0.9999995_dp, 0.99999_dp, 1.0_dp, -1.0_dp, &
    2.5_dp, 3.5_dp, -4.5_dp, 9.99995_dp, 9.9999_dp, 12.345_dp, 123.456_dp, &
    -123.456_dp, 999.9995_dp, 1000.0_dp, 12345.678_dp, 99999.95_dp, 99999.0_dp, &
    100000.0_dp, -999999.5_dp, 1234567.891_dp, 1.0e15_dp, -2.0e20_dp, 1.0e99_dp, &
    9.99999e99_dp, 1.0e100_dp, -5.0e-100_dp, 1.23456789e200_dp, 1.7e308_dp, &
    2.2250738585072014e-308_dp, 1.0e-310_dp, 0.45_dp, 0.55_dp ]
  character(len=16), parameter :: realLayouts(16) = [ character(len=16) :: &
    '(F13.5)', '(F10.3)', '(F7.0)', '(F6.1)', '(F4.2)', '(E12.4)', '(E10.3)', &
    '(1P,E13.5)', '(1P,E10.3)', '(1P,F12.3)', '(D14.6)', '(E9.2)', &
    '(-1P,E12.4)', '(2P,E12.4)', '(1P,E11.3E3)', '(SP,F9.2)' ]
  integer, parameter :: ints(14) = [ 0, 1, -1, 7, -7, 99, -99, 999, 1000, &
    -1000, 123456, -123456, 2147483647, -2147483647 ]
  character(len=12), parameter :: intLayouts(6) = [ character(len=12) :: &
    '(I6)', '(I6.4)', '(I3)', '(SP,I4)', '(I1)', '(I5.0)' ]

  integer, parameter :: numWidths(5) = [ 13, 14, 10, 8, 16 ]
  integer, parameter :: numDigits(5) = [ 5, 5, 3, 0, 7 ]

  pinf = ieee_value(1.0_dp, ieee_positive_inf)
  ninf = ieee_value(1.0_dp, ieee_negative_inf)
  qnan = ieee_value(1.0_dp, ieee_quiet_nan)

  ! ---- integers
  call mark(1);  write(*,'(I5)') 42
  call mark(2);  write(*,'(I5)') -42
  call mark(3);  write(*,'(I3)') 12345
  call mark(4);  write(*,'(I3)') -99
  call mark(5);  write(*,'(I3)') -100
  call mark(6);  write(*,'(I5.3)') 7
  call mark(7);  write(*,'(I5.3)') -7
  call mark(8);  write(*,'(I5.0,"|")') 0
  call mark(9);  write(*,'(I2.2,":",I2.2)') 5, 0
  call mark(10); write(*,'(I0,"|",I0)') -42, 7
  call mark(11); write(*,'(SP,I5,SS,I5,SP,I5,S,I5)') 3, 3, 3, 3

  ! ---- fixed point
  call mark(20); write(*,'(F10.3)') 0.0_dp
  call mark(21); write(*,'(F10.3)') -0.0001_dp
  call mark(22); write(*,'(F10.3)') -0.0_dp
  call mark(23); write(*,'(F5.2)') 0.125_dp
  call mark(24); write(*,'(F5.2)') 0.375_dp
  call mark(25); write(*,'(F3.0)') 2.5_dp
  call mark(26); write(*,'(F3.0)') 3.5_dp
  call mark(27); write(*,'(F5.2)') 1.005_dp
  call mark(28); write(*,'(F4.3)') 0.5_dp
                 write(*,'(F5.3)') 0.5_dp
                 write(*,'(F5.3)') -0.5_dp
                 write(*,'(F4.3)') -0.5_dp
  call mark(29); write(*,'(F10.3)') 1.0e300_dp
  call mark(30); write(*,'(F10.2,"|",F11.2)') 12345678.9_dp, 12345678.9_dp
  call mark(31); write(*,'(F8.0,F8.0)') 0.3_dp, -0.3_dp
  call mark(32); write(*,'(F2.0)') 0.6_dp
  call mark(33); write(*,'(F0.3,"|",F0.3,"|",F0.1)') 1.5_dp, 0.5_dp, -0.04_dp
  call mark(34); write(*,'(F5.1,"|",F4.1)') 9.96_dp, 99.96_dp
  call mark(35); write(*,'(F12.5,F12.5)') 1.0e-100_dp, -1.0e-100_dp
  call mark(36); write(*,'(SP,F8.2,SS,F8.2)') 1.5_dp, 1.5_dp
  call mark(37); write(*,'(F3.1,"|",F4.1)') -0.04_dp, -0.04_dp
  call mark(38); write(*,'(F20.0)') 123456789012345678.0_dp

  ! ---- exponent forms
  call mark(50); write(*,'(E10.3)') 1234.5_dp
  call mark(51); write(*,'(E10.3)') 0.0_dp
  call mark(52); write(*,'(E10.3)') -0.0_dp
  call mark(53); write(*,'(1P,E10.3)') 5.0e-100_dp
  call mark(54); write(*,'(E10.3)') 1.2345e200_dp
  call mark(55); write(*,'(E10.3)') 1.0e-100_dp
  call mark(56); write(*,'(1P,E10.3)') 1.0e100_dp
  call mark(57); write(*,'(E9.3)') 0.5_dp
                 write(*,'(E8.3)') 0.5_dp
                 write(*,'(E9.3)') -0.5_dp
                 write(*,'(E6.3)') 1.5_dp
  call mark(58); write(*,'(E10.3)') 9.9996_dp
                 write(*,'(1P,E10.3)') 9.9996e99_dp
  call mark(59); write(*,'(E10.2,1P,E10.2)') 0.125_dp, 0.125_dp
  call mark(60); write(*,'(1P,E12.4)') -123456.789_dp
  call mark(61); write(*,'(E10.3E3)') 1.5e10_dp
  call mark(62); write(*,'(D12.4,D10.3)') 1.5e10_dp, 5.0e-100_dp
  call mark(63); write(*,'(1P,D12.4)') 1.5e-10_dp
  call mark(64); write(*,'(-1P,E12.3,2P,E12.3)') 1234.5_dp, 1234.5_dp
  call mark(65); write(*,'(1P,E10.3,F8.3)') 1.5_dp, 1.5_dp
  call mark(66); write(*,'(1P,E10.3,0P,F8.3)') 1.5_dp, 1.5_dp
  call mark(67); write(*,'(1P,F10.2)') 0.0125_dp
  call mark(68); write(*,'(-1P,F8.0,-1P,F8.0)') 1234.5_dp, 1235.0_dp
  call mark(69); write(*,'(1P,3E10.2)') 1.0_dp, 2.0_dp
  call mark(70); write(*,'(E10.3)') 1.0e-310_dp
  call mark(71); write(*,'(E10.3)') huge(1.0_dp)
  call mark(72); write(*,'(1P,E10.3,2P,E10.3)') 0.0_dp, 0.0_dp
  call mark(73); write(*,'(E15.7)') -1.0_dp/3.0_dp
  call mark(74); write(*,'(SP,1P,E12.4)') 1.0_dp
  call mark(75); write(*,'(1PE10.3,2X,0PF8.3)') 1.5_dp, 2.5_dp
  call mark(76); write(*,'(F10.3,F10.3,E10.3)') pinf, ninf, qnan
  call mark(77); write(*,'(F2.0,"|",F4.0,"|",E4.1)') pinf, ninf, qnan

  ! ---- texts and logical values
  call mark(90); write(*,'(5X,73("="))')
  call mark(91); write(*,'(''It''''s'',1X,"say ""hi""")')
  call mark(92); write(*,'(A3)') 'abcdef'
  c5 = 'ab'
  call mark(93); write(*,'(A5,"|")') c5
  call mark(94); write(*,'(A,"|")') 'ab'
  call mark(95); write(*,'(L3,L1)') .true., .false.
  call mark(96); write(*,'("x",T10,"y",TL3,"z",TR2,"w")')
  c16 = 'FT'
  call mark(97); write(*,'(A3,"|",A2,"|",A1)') c16, c16, c16

  ! ---- records, groups, reversion, early end
  call mark(110); write(*,'()')
  call mark(111); write(*,'(/)')
  call mark(112); write(*,'(//''     END OF ANALYSIS'')')
  call mark(113); write(*,'(I5/)') 1
  call mark(114); write(*,'(3/,"x")')
  call mark(115); write(*,'("a",I3,"b",I3,"c")') 1
  call mark(116); write(*,'("a",I3,:,"b",I3,"c")') 1
  call mark(117); write(*,'(I3)')
  call mark(118); write(*,'("x",I3)')
  call mark(119); write(*,'(A,5X)') 'ab'
  call mark(120); write(*,'(2(I3,1X),"x")') 1, 2, 3, 4, 5
  call mark(121); write(*,'(1P,E10.3,2(I3,1X))') 1.5_dp, 1, 2, 3, 4, 5
  call mark(122); write(*,'(I3,2(I3,1X,2(I2)),"x")') 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11
  call mark(123); write(*,'(2I4)') 1, 2, 3, 4, 5
  call mark(124); write(*,'(1P,E10.3,2(F6.2))') 1.5_dp, 1.5_dp, 2.5_dp, 3.5_dp, 4.5_dp
  call mark(125); write(*,'(2(/,I3))') 1, 2
  call mark(126); write(*,'(BN,BZ,I4)') 12
  call mark(127); write(*,'(" N",2(I3,"/",I2),"=")') 1, 2, 3, 4, 5, 6, 7
  call mark(128); write(*,'(5X,2("ab",1X))')
  call mark(129); write(*,'(I3,3X,"|",2X)') 4

  ! ---- open lines continued by the next write
  call mark(140); write(*,'(5X,"A",$)'); write(*,'(I3)') 7
  call mark(141); write(*,'(A,5X,$)') 'ab'; write(*,'(A)') 'cd'
  call mark(142); write(*,'(3X,"abc",$)'); write(*,'(T2,"Q")')
  call mark(143); write(*,'(F8.2,$)') 1.5_dp; write(*,'(/,"x")')
  call mark(144); write(*,'("x",I3,$)'); write(*,'(A)') 'y'
  call mark(145); write(*,'(5X," - REBAR ",I4,7X," : ",$)') 3
                  write(*,'(F13.5,$)') 1.25_dp
                  write(*,'(A,$)') '   '
                  write(*,'(1P,E13.5,$)') 123456.0_dp
                  write(*,'(" ")')
  call mark(146); write(*,'("a",$)'); write(*,'("b",$)'); write(*,'()')
  call mark(147); write(*,'(2I3,$)') 1, 2, 3; write(*,'()')

  ! ---- report layouts that no example reaches
  call mark(150)
  fmt = "(6X,'* ADJUST SECTION PROPERTIES BASED ON WA=WP')"
  write(*,fmt)
  call mark(151)
  fmt = "(/6X,'SURCHARGE LOADING NO.        = ',I10/6X,'POINT LOAD   " // &
    "                = ',E10.3,A4/6X,'HORIZONTAL DISTANCE BETWEEN" // &
    "  = ',E10.3,A3/6X,'THE WALL AND SURCHARGE         '/6X,'VERT" // &
    "ICAL DISTANCE BETWEEN    = ',E10.3,A3/6X,'THE WALL AND SURCH" // &
    "ARGE         '/6X,'FACTOR FOR SURCHARGE LOAD    = ',E10.3/)"
  write(*,fmt) 1, &
    2500.0_dp, &
    'LBS ', &
    4.5_dp, &
    'FT ', &
    -0.25_dp, &
    'FT ', &
    1.0_dp
  call mark(152)
  fmt = "(/6X,'SURCHARGE LOADING NO.        = ',I10/6X,'LINE LOAD    " // &
    "                = ',E10.3,A4,A1,A2/6X,'HORIZONTAL DISTANCE B" // &
    "ETWEEN  = ',E10.3,A3/6X,'THE WALL AND SURCHARGE         '/6X" // &
    ",'VERTICAL DISTANCE BETWEEN    = ',E10.3,A3/6X,'THE WALL AND" // &
    " SURCHARGE         '/6X,'FACTOR FOR SURCHARGE LOAD    = ',E1" // &
    "0.3/)"
  write(*,fmt) 2, &
    14.59_dp, &
    'kN  ', &
    '/', &
    'M ', &
    1.25_dp, &
    'M  ', &
    0.0_dp, &
    'M  ', &
    0.75_dp
  call mark(153)
  fmt = "(/6X,'SURCHARGE LOADING NO.        = ',I10/6X,'STRIP LOAD   " // &
    "                = ',E10.3,A4,A1,A2,A2,A1/6X,'WIDTH OF THE ST" // &
    "RIP LOAD      = ',E10.3,A3/6X,'HORIZONTAL DISTANCE BETWEEN  " // &
    "= ',E10.3,A3/6X,'WALL AND MIDDLE OF STRIP WIDTH          '/6" // &
    "X,'VERTICAL DISTANCE BETWEEN    = ',E10.3,A3/6X,'THE WALL AN" // &
    "D SURCHARGE         '/6X,'FACTOR FOR SURCHARGE LOAD    = ',E" // &
    "10.3/)"
  write(*,fmt) 12345, &
    250.0_dp, &
    'LBS ', &
    '/', &
    'FT', &
    '**', &
    '2', &
    10.0_dp, &
    'FT ', &
    12.5_dp, &
    'FT ', &
    3.0_dp, &
    'FT ', &
    0.5_dp
  call mark(154)
  fmt = "(/29X,'**** WARNING ****'/5X,'THE VALUE OF X =',E9.2,'IS BEY" // &
    "OND THE EXTENT OF THE'/5X,'INPUT CURVE FOR STRENGTH')"
  write(*,fmt) 612.5_dp
  call mark(155)
  fmt = "(/29X,'**** WARNING ****'/5X,'DEFLECTION IS LESS THAN 1.0E-1" // &
    "4.  THE PROGRAM'/5X,'USED A SOIL MODULUS OF ',D12.4)"
  write(*,fmt) 123456.789_dp
  call mark(156)
  fmt = "(//3X,'DEPTH B GS',3X,'DIAM',6X,'PHI',2X,'GAMMA AVG',4X,'KPY" // &
    "',4X,8X,'A',9X,'B',5X,'Puc',7X,'Pu" // achar(237) // "',/7X,A2,8X,A2,12X,A3,A1," // &
    "A2,A2,A1,2X,A3,A1,A2,A2,A1,23X,A3,A1,A2,4X,A3,A1,A2,/2F10.2," // &
    "F10.1,1P,E10.3,1X,1P,E10.3,0P,2F10.2,1P,2E10.3,//37X,'Y',19X" // &
    ",'P',/37X,A2,16X,A3,A1,A2)"
  write(*,fmt) 'IN', &
    'IN', &
    'LBS', &
    '/', &
    'IN', &
    '**', &
    '3', &
    'LBS', &
    '/', &
    'IN', &
    '**', &
    '3', &
    'LBS', &
    '/', &
    'IN', &
    'LBS', &
    '/', &
    'IN', &
    120.0_dp, &
    24.0_dp, &
    32.5_dp, &
    6.9444e-2_dp, &
    90.0_dp, &
    2.4_dp, &
    1.45_dp, &
    1234.5_dp, &
    98765.4_dp, &
    'IN', &
    'LBS', &
    '/', &
    'IN'

  ! ---- sweeps: every value through every real layout, integers likewise
  do j = 1, size(realLayouts)
    call mark(1000 + j)
    do i = 1, size(sweep)
      write(*,realLayouts(j)) sweep(i)
    end do
  end do
  do j = 1, size(intLayouts)
    call mark(2000 + j)
    do i = 1, size(ints)
      write(*,intLayouts(j)) ints(i)
    end do
  end do

  ! ---- the engine's number output: the same choice of form, made here in
  ! Fortran, each number ended by the one-blank line end
  do j = 1, 5
    call mark(3000 + j)
    do i = 1, size(sweep)
      call wrnum(numWidths(j), numDigits(j), sweep(i))
      write(*,'(" ")')
    end do
  end do
  call mark(9999)

contains

  subroutine mark(id)
    integer, intent(in) :: id
    write(*,'("#",I0)') id
  end subroutine mark

  ! One number in fixed or exponent form, the form built for the value.
  subroutine wrnum(iw, ndig, x)
    integer, intent(in) :: iw, ndig
    real(dp), intent(in) :: x
    real(dp) :: a
    real :: t1, t2
    integer :: k, ie
    character(len=24) :: form
    a = abs(x)
    if (x == 0.0_dp .or. a < 1.0e-50_dp) then
      write(form,'("(F",I2.2,".",I2.2,",$)")') iw, ndig
      write(*,form) 0.0_dp
      return
    end if
    t1 = 10.0**(1 - ndig)
    t2 = 10.0**ndig
    if (t1 < a .and. a < t2) then
      k = int(log10(a))
      if (log10(a) < 0) k = k - 1
      ie = ndig - k
      if (ie <= ndig + 2) then
        write(form,'("(F",I2.2,".",I2.2,",$)")') iw, ie
        write(*,form) x
        return
      end if
    end if
    write(form,'("(1P,E",I2.2,".",I2.2,",$)")') iw, ndig
    write(*,form) x
  end subroutine wrnum

end program layout_oracle
